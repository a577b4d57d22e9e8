/*
 * Pairs seven JSON keys with the getter and the mutable accessor of the VKWebShare field each one
 * fills.
 */
#include "xmpp/codec/websharefields.h"

namespace Xmpp {

// The header declares the same length, so adding a pair means changing the 7 in both places.
const WebShareField kWebShareFields[7] = {
    {"vk_share_web_url", &VKWebShare::weburl, &VKWebShare::mutable_weburl},
    {"vk_share_web_title", &VKWebShare::title, &VKWebShare::mutable_title},
    {"vk_share_web_des", &VKWebShare::description, &VKWebShare::mutable_description},
    {"vk_share_app_icon", &VKWebShare::weblogourl, &VKWebShare::mutable_weblogourl},
    {"vk_share_app_id", &VKWebShare::appid, &VKWebShare::mutable_appid},
    {"vk_share_app_name", &VKWebShare::appname, &VKWebShare::mutable_appname},
    {"vk_share_web_thumb", &VKWebShare::appsmallicon, &VKWebShare::mutable_appsmallicon},
};

}  // namespace Xmpp
