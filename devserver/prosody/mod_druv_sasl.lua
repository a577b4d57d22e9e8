-- Server side of the messenger's two own SASL mechanisms.
--
-- "DRUV-DESKTOP-SIGNATURE-PWD": a DIGEST-MD5 style answer (qop auth) checked
-- against the account password, plus "druv-response" over the server key
-- configured as druv_server_key.
-- "DRUV-DESKTOP": the client names a login session id; the file of that name
-- in the folder druv_sessions_path holds the account, whose password the
-- digest of the answer must prove. The organisation's application server
-- writes those files when it grants a desktop login.
-- With druv_refuse_by_challenge set, a wrong answer gets a second challenge
-- (the way the organisation's server refuses a sign-in) instead of a failure.
-- The file druv_refusal_path, while it exists, holds that challenge's text
-- (the server's other refusals: locked account, too many sessions, ...).

local sasl = require "util.sasl";
local hashes = require "util.hashes";
local random = require "util.random";
local hex = require "util.hex";
local base64 = require "util.encodings".base64;

local server_key = module:get_option_string("druv_server_key", "");
local sessions_path = module:get_option_string("druv_sessions_path", "");
local tokens_path = module:get_option_string("druv_tokens_path", "");
local refuse_by_challenge = module:get_option_boolean("druv_refuse_by_challenge", false);
local refusal_path = module:get_option_string("druv_refusal_path", "");

local function md5hex(text)
	return hashes.md5(text, true);
end

-- Reads key=value pairs; quoted values end at the next double quote (the
-- client writes them unescaped), bare values at the next comma.
local function parse_pairs(message)
	local pairs_read = {};
	local pos = 1;
	while pos <= #message do
		local key, after = message:match("^%s*([^=,]+)=()", pos);
		if not key then break; end
		if message:sub(after, after) == "=" then
			key, after = key .. "=", after + 1;
		end
		local value;
		if message:sub(after, after) == '"' then
			local close = message:find('"', after + 1, true);
			if not close then return nil; end
			value, pos = message:sub(after + 1, close - 1), close + 2;
		else
			local comma = message:find(",", after, true) or (#message + 1);
			value, pos = message:sub(after, comma - 1), comma + 1;
		end
		pairs_read[key] = value;
	end
	return pairs_read;
end

local function challenge(self)
	self.druv_nonce = base64.encode(random.bytes(24)):gsub("[+/=]", "");
	return "challenge", string.format('realm="%s",nonce="%s",qop="auth",charset=utf-8', self.realm, self.druv_nonce);
end

local function refusal_text()
	local file = refusal_path ~= "" and io.open(refusal_path, "r");
	if not file then return 'result="failed-notauth"'; end
	local text = file:read("a");
	file:close();
	return text;
end

local function refuse(self)
	if refuse_by_challenge and not self.druv_refused then
		self.druv_refused = true;
		return "challenge", refusal_text();
	end
	return "failure", "not-authorized";
end

local function account_password(self, username)
	if not self.profile.plain then return nil; end
	local password, state = self.profile.plain(self, username, self.realm);
	if state ~= true or password == nil or password == "" then return nil; end
	return password;
end

-- The id names a file, so only plain names get that far.
local function session_account(session_id)
	if sessions_path == "" or #session_id > 128 or not session_id:match("^%w[%w_%-]*$") then
		return nil;
	end
	local file = io.open(sessions_path .. "/" .. session_id, "r");
	if not file then return nil; end
	local account = file:read("l");
	file:close();
	if not account or not account:match("^u%w+$") then return nil; end
	return account;
end

local function valid_token(pairs_read)
	local token = pairs_read["access_token"];
	return token ~= nil and token:match("^%x+$") ~= nil and #token == 32;
end

-- The application server accepts a request whose access token a sign-in
-- named, on behalf of the account that signed in with it.
local function remember_token(pairs_read, username)
	if tokens_path == "" then return; end
	local path = tokens_path .. "/" .. pairs_read["access_token"]:lower();
	local file = io.open(path .. ".new", "w");
	if not file then
		module:log("error", "cannot record the access token of %s", username);
		return;
	end
	file:write(username, "\n");
	file:close();
	os.rename(path .. ".new", path);
end

local function signature_pwd(self, message)
	if not self.druv_nonce then return challenge(self); end
	if self.druv_refused then return "failure", "not-authorized"; end
	local r = message and parse_pairs(message);
	if not r or r.nonce ~= self.druv_nonce or r.qop ~= "auth" or not r.username then
		return "failure", "malformed-request";
	end
	local password = account_password(self, r.username);
	if not password then return refuse(self); end
	local secret = hashes.md5(r.username .. ":" .. (r.realm or "") .. ":" .. password);
	local ha1 = md5hex(secret .. ":" .. r.nonce .. ":" .. (r.cnonce or ""));
	local ha2 = md5hex("AUTHENTICATE:xmpp/" .. self.realm);
	local expected = md5hex(ha1 .. ":" .. r.nonce .. ":" .. (r.nc or "") .. ":" .. (r.cnonce or "") .. ":auth:" .. ha2);
	local key_digest = md5hex(r.nonce .. ":" .. server_key .. ":" .. (r.cnonce or ""));
	if r["digest-uri"] ~= "xmpp/" .. self.realm or not hashes.equals(expected, r.response or "")
			or r["druv-response"] ~= key_digest or not valid_token(r) then
		return refuse(self);
	end
	self.username = r.username;
	remember_token(r, r.username);
	return "success";
end

local function desktop_token(self, message)
	if not self.druv_nonce then return challenge(self); end
	if self.druv_refused then return "failure", "not-authorized"; end
	local r = message and parse_pairs(message);
	if not r or r.nonce ~= self.druv_nonce or r.qop ~= "auth" or not r.sessionId then
		return "failure", "malformed-request";
	end
	local username = session_account(r.sessionId);
	local password = username and account_password(self, username);
	if not password then return refuse(self); end
	local expected = md5hex(r.nonce .. ":" .. password .. ":" .. (r.cnonce or ""));
	if not hashes.equals(expected, r.response or "") or not valid_token(r) then
		return refuse(self);
	end
	self.username = username;
	remember_token(r, username);
	return "success";
end

sasl.registerMechanism("DRUV-DESKTOP-SIGNATURE-PWD", { "plain" }, signature_pwd);
sasl.registerMechanism("DRUV-DESKTOP", { "plain" }, desktop_token);
