-- A service subdomain of the organisation (server receipts, group message
-- status, remote destruction, bots, channels): everything sent to it goes to
-- the organisation program, which answers in the service's name. The copy
-- names the original address in "tarno-to".

local st = require "util.stanza";

local org_host = module:get_option_string("tarno_org_host");

local function relay(event)
	local copy = st.clone(event.stanza);
	copy.attr["tarno-to"] = event.stanza.attr.to or module.host;
	copy.attr.to = org_host;
	module:send(copy);
	return true;
end

for _, kind in ipairs({ "message", "iq", "presence" }) do
	for _, to in ipairs({ "host", "bare", "full" }) do
		module:hook(kind .. "/" .. to, relay, 1000);
	end
end
