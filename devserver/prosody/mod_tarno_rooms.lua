-- The organisation's groups as rooms of the MUC service: members-only and
-- persistent, with the group's owner, managers (admins) and members as the
-- rooms' affiliations. Only the organisation program makes, changes and
-- destroys rooms (requests in the control namespace from its component);
-- clients cannot create one by joining it. A client joins only under its
-- account's user name as the nick.
--
-- Requests (IQ set to this host):
--   <room group="g"><member jid="u1@d" affiliation="owner"/>...</room>
--     makes the room when missing and gives exactly the listed affiliations;
--   <destroy group="g"/> destroys the room;
--   <join jid="u1@d/res"><room group="g"/>...</join> has that resource of
--     the account enter the rooms under its user name.

local st = require "util.stanza";
local jid = require "util.jid";

local muc = module:depends("muc");
local org_host = module:get_option_string("tarno_org_host");
local domain = module:get_option_string("tarno_domain");
local control_ns = "urn:tarnovelix:devserver";
local muc_ns = "http://jabber.org/protocol/muc";

local function room_jid(group)
	if not group or not group:match("^u%d+_%d+$") then return nil; end
	return group .. "@" .. module.host;
end

local function from_program(origin)
	return origin.type == "component" and origin.host == org_host;
end

local handlers = {};

function handlers.room(request)
	local address = room_jid(request.attr.group);
	if not address then return false; end
	local room = muc.get_room_from_jid(address);
	if room and room._data.destroyed then
		-- a disbanded group's id in use again
		muc.delete_room(room);
		room = nil;
	end
	if not room then
		room = muc.create_room(address);
		if not room then return false; end
		room:set_persistent(true);
		room:set_members_only(true);
		room:set_public(false);
	end
	local wanted = {};
	for member in request:childtags("member") do
		local bare = jid.bare(member.attr.jid or "");
		local affiliation = member.attr.affiliation;
		if jid.host(bare) == domain and (affiliation == "owner" or affiliation == "admin" or affiliation == "member") then
			wanted[bare] = affiliation;
		end
	end
	-- Owners first, so that the room never lacks one while it changes hands.
	for _, kind in ipairs({ "owner", "admin", "member" }) do
		for bare, affiliation in pairs(wanted) do
			if affiliation == kind and room:get_affiliation(bare) ~= kind then
				room:set_affiliation(true, bare, kind);
			end
		end
	end
	local gone = {};
	for bare in pairs(room._affiliations) do
		if not wanted[bare] then gone[#gone + 1] = bare; end
	end
	for _, bare in ipairs(gone) do
		room:set_affiliation(true, bare, "none");
	end
	room:save(true);
	return true;
end

function handlers.destroy(request)
	local address = room_jid(request.attr.group);
	local room = address and muc.get_room_from_jid(address);
	if room then
		room:destroy(nil, "the group was disbanded");
	end
	return true;
end

function handlers.join(request)
	local full = request.attr.jid or "";
	local node, host, resource = jid.split(full);
	if not node or host ~= domain or not resource then return false; end
	-- As if the resource had sent the presences itself: its going offline
	-- then takes it out of the rooms.
	local session = prosody.full_sessions[full];
	if not session then return false; end
	session.directed = session.directed or {};
	for wanted in request:childtags("room") do
		local address = room_jid(wanted.attr.group);
		if address then
			local occupant = address .. "/" .. node;
			session.directed[occupant] = true;
			module:send(st.presence({ from = full, to = occupant })
				:tag("x", { xmlns = muc_ns }):tag("history", { maxstanzas = "0" }):up():up());
		end
	end
	return true;
end

module:hook("iq/host", function(event)
	local origin, stanza = event.origin, event.stanza;
	local request = stanza.tags[1];
	if not request or request.attr.xmlns ~= control_ns then return; end
	if not from_program(origin) or stanza.attr.type ~= "set" then
		origin.send(st.error_reply(stanza, "auth", "forbidden"));
		return true;
	end
	local handle = handlers[request.name];
	if handle and handle(request) then
		origin.send(st.reply(stanza));
	else
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
	end
	return true;
end, 2000);

-- Rooms come from the organisation only.
module:hook("muc-room-pre-create", function(event)
	event.origin.send(st.error_reply(event.stanza, "cancel", "not-allowed", "rooms are made by the organisation",
		module.host));
	return true;
end, 1000);

-- The nick is the account's user name, on entering and on any change.
local function own_name_only(event, occupant)
	local node, host = jid.split(event.stanza.attr.from);
	if host ~= domain or jid.resource(occupant.nick) ~= node then
		event.origin.send(st.error_reply(event.stanza, "modify", "not-acceptable",
			"the nick in a group's room is the account's user name", module.host));
		return true;
	end
end
module:hook("muc-occupant-pre-join", function(event) return own_name_only(event, event.occupant); end, 100);
module:hook("muc-occupant-pre-change", function(event) return own_name_only(event, event.dest_occupant); end, 100);
