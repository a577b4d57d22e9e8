// The demo article's script, for the browser window's script bridge: it asks
// "jsbridge" twice at once for the signed-in user, shows the decoded name,
// reports what it got (and where the channel link is) to "report" beside the
// page, posts a log line and a "go_to_channel_info" message and fetches
// "probe". A page with a channel link (id "gotochannel", its channel in
// data-channel) posts the message when the link is clicked, one without at
// once. Without the web channel (any other browser) it reports origin "none".
function decode(info) {
  if (!info) return null;
  var b64 = "";
  for (var i = 0; i + 1 < info.length; i += 2) b64 += String.fromCharCode(parseInt(info.substr(i, 2), 16));
  return JSON.parse(decodeURIComponent(escape(atob(b64))));
}
function report(first, second) {
  var user = decode(first);
  document.getElementById("user").textContent = user ? "Signed in: " + user.name : "No user";
  var query = "name=" + encodeURIComponent(user ? user.name : "") +
              "&second=" + encodeURIComponent(second) + "&origin=" + encodeURIComponent(location.origin);
  var link = document.getElementById("gotochannel");
  if (link) {
    var r = link.getBoundingClientRect();
    query += "&link=" + [r.left, r.top, r.width, r.height].map(Math.round).join(",");
  }
  fetch("report?" + query);
}
window.onload = function () {
  if (typeof qt === "undefined") { fetch("report?name=&second=&origin=none"); return; }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.jsbridge;
    var answers = [];
    function got(value) {
      answers.push(value);
      if (answers.length == 2) {
        // The call that waited gets the user; the one that came while it
        // waited gets an empty text at once, so it answers first.
        answers.sort(function (a, b) { return b.length - a.length; });
        report(answers[0], answers[1]);
      }
    }
    bridge.getCurrentUserInfo(got);
    bridge.getCurrentUserInfo(got);
    bridge.postLog("article ready");
    var link = document.getElementById("gotochannel");
    function goToChannel(channel) {
      bridge.postMessage(JSON.stringify({action: "go_to_channel_info", data: channel}));
    }
    if (link) {
      link.onclick = function (event) { event.preventDefault(); goToChannel(link.dataset.channel); };
    } else {
      goToChannel("c7");
    }
  });
  fetch("probe");
};
