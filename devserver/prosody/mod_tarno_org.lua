-- Hands the organisation's own traffic to the organisation program, the
-- component at tarno_org_host: every request to this domain whose payload
-- namespace begins with the namespace base, and every chat or group message
-- a signed-in client sends to a user or a group room, which the program
-- numbers, stores and hands back for delivery. The forwarded copy keeps the
-- sender prosody authenticated in "from" and names the original address in
-- "tarno-to".
--
-- It also does what only the server itself can do, on the program's word
-- (a message from the component with a command in the control namespace):
-- deliver a stanza to every bound session of an account (but one, when
-- named), end an account's sessions with a stream error, or drop its
-- connection after a number of stanzas.

local st = require "util.stanza";
local jid = require "util.jid";
local filters = require "util.filters";
local rostermanager = require "core.rostermanager";

local org_host = module:get_option_string("tarno_org_host");
local namespace_base = module:get_option_string("tarno_namespace_base");
local muc_host = module:get_option_string("tarno_muc_host");
local control_ns = "urn:tarnovelix:devserver";

local function forward(stanza, original_to)
	local copy = st.clone(stanza);
	copy.attr["tarno-to"] = original_to;
	copy.attr.to = org_host;
	module:send(copy);
	return true;
end

local function in_namespace_base(stanza)
	local payload = stanza.tags[1];
	local xmlns = payload and payload.attr.xmlns;
	return xmlns ~= nil and xmlns:sub(1, #namespace_base) == namespace_base;
end

local function take_request(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" then return; end
	local answer = stanza.attr.type == "result" or stanza.attr.type == "error";
	-- Answers to the program's own requests carry its id prefix.
	if (answer and (stanza.attr.id or ""):match("^org%-")) or (not answer and in_namespace_base(stanza)) then
		return forward(stanza, module.host);
	end
end

module:hook("iq/host", take_request, 1000);
-- The messenger sends its requests without "to": the server answers them
-- on the account's behalf, which here is the organisation program.
module:hook("iq/self", function(event)
	if event.stanza.attr.to == nil and event.stanza.attr.type ~= "result" and event.stanza.attr.type ~= "error" then
		return take_request(event);
	end
end, 1000);

-- Requests without an address (group votes and reviews) are the account's
-- own server's to answer; the answer comes from the account's bare address.
module:hook("iq/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" or not event.to_self then return; end
	if (stanza.attr.type == "get" or stanza.attr.type == "set") and in_namespace_base(stanza) then
		return forward(stanza, jid.bare(origin.full_jid));
	end
end, 1000);

local function to_sequence(origin, stanza, to)
	if origin.type ~= "c2s" or not to then return false; end
	local node, host = jid.split(to);
	if not node then return false; end
	if stanza.attr.type == "chat" then return host == module.host; end
	if stanza.attr.type == "groupchat" then return host == muc_host; end
	return false;
end

local function hand_over(event)
	local origin, stanza = event.origin, event.stanza;
	-- The router blanks "to" on a message to the sender's own bare address.
	local to = stanza.attr.to or (event.to_self and jid.bare(origin.full_jid));
	if to_sequence(origin, stanza, to) then
		return forward(stanza, to);
	end
end
module:hook("pre-message/bare", hand_over, 1000);
module:hook("pre-message/full", hand_over, 1000);

local function bound_sessions(address)
	local node, host, resource = jid.split(address);
	if host ~= module.host or not node then return {}; end
	if resource then
		return { prosody.full_sessions[address] };
	end
	local account = prosody.bare_sessions[node .. "@" .. host];
	local found = {};
	for _, session in pairs(account and account.sessions or {}) do
		if session.full_jid then found[#found + 1] = session; end
	end
	return found;
end

local drop_after = {};

local commands = {};

function commands.deliver(command)
	local inner = command.tags[1];
	if not inner then return; end
	for _, session in ipairs(bound_sessions(command.attr.to or "")) do
		if session.full_jid ~= command.attr.skip then
			local copy = st.clone(inner);
			copy.attr.xmlns = nil;
			copy.attr.to = session.full_jid;
			session.send(copy);
		end
	end
end

commands["end-session"] = function(command)
	-- the reason element, in the namespace base, as the third child of the error
	local info = command.tags[1];
	for _, session in ipairs(bound_sessions((command.attr.user or "") .. "@" .. module.host)) do
		local extra = info and st.clone(info) or nil;
		session:close({ condition = command.attr.condition or "conflict", text = command.attr.text, extra = extra });
	end
end

commands["drop-after"] = function(command)
	local count = tonumber(command.attr.count);
	if command.attr.user and count and count >= 1 then
		drop_after[command.attr.user] = math.floor(count);
	end
end

-- Both accounts subscribed to each other, their signed-in sessions told by
-- a roster push and each other's presence.
function commands.befriend(command)
	local first, second = command.attr.user, command.attr.friend;
	if not first or not second or first == second then return; end
	local pairs_to_make = { { first, second }, { second, first } };
	for _, pair in ipairs(pairs_to_make) do
		local owner, contact = pair[1], pair[2] .. "@" .. module.host;
		local roster = rostermanager.load_roster(owner, module.host);
		if roster then
			local item = roster[contact] or { groups = {} };
			item.subscription = "both";
			item.ask = nil;
			roster[contact] = item;
			rostermanager.save_roster(owner, module.host, roster, contact);
			rostermanager.roster_push(owner, module.host, contact);
		end
	end
	for _, pair in ipairs(pairs_to_make) do
		local from_account = prosody.bare_sessions[pair[1] .. "@" .. module.host];
		for _, session in pairs(from_account and from_account.sessions or {}) do
			if session.presence then
				local copy = st.clone(session.presence);
				copy.attr.from = session.full_jid;
				copy.attr.to = pair[2] .. "@" .. module.host;
				module:send(copy);
			end
		end
	end
end

function commands.clear(command) -- luacheck: ignore 212
	drop_after = {};
end

local function from_program(origin)
	return origin.type == "component" and origin.host == org_host;
end

-- Deliveries come as messages, so that they keep their order with the
-- program's other stanzas; the rest as requests the program waits for.
module:hook("message/host", function(event)
	local origin, stanza = event.origin, event.stanza;
	local command = stanza.tags[1];
	if not from_program(origin) or not command or command.attr.xmlns ~= control_ns then return; end
	if command.name == "deliver" then commands.deliver(command); end
	return true;
end, 1000);

module:hook("iq/host", function(event)
	local origin, stanza = event.origin, event.stanza;
	local command = stanza.tags[1];
	if not from_program(origin) or not command or command.attr.xmlns ~= control_ns then return; end
	local run = command.name ~= "deliver" and commands[command.name];
	if not run then
		module:log("warn", "unknown command from the organisation program: %s", command.name);
		origin.send(st.error_reply(stanza, "cancel", "feature-not-implemented"));
		return true;
	end
	run(command);
	origin.send(st.reply(stanza));
	return true;
end, 2000);

-- Counts what a session sends once a drop is armed for its account; the
-- stanza that reaches the count is not processed and the connection closes
-- without a stream end, as when a network link breaks.
local function count_in(stanza, session)
	local left = session.username and drop_after[session.username];
	if not left then return stanza; end
	if left <= 1 then
		drop_after[session.username] = nil;
		module:log("info", "dropping the connection of %s as asked", session.full_jid or session.username);
		session.conn:close();
		return nil;
	end
	drop_after[session.username] = left - 1;
	return stanza;
end

module:hook("resource-bind", function(event)
	filters.add_filter(event.session, "stanzas/in", count_in);
end);
