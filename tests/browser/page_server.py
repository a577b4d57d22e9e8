"""The application server's pages for the browser program's screen test.

    page_server.py <certificate> <key> <request log>

Serves HTTPS on a free loopback port (printed as "port <n>" on the first
line of standard output) and appends one JSON line per request to the log:
the path, the Host header and the X-Access-Token header (null when absent).

  /article   loads the web channel script, asks "jsbridge" twice at once
             for the current user, shows the decoded name, reports what it
             got to /report, posts a log line and a "go_to_channel_info"
             message, and holds a new-tab link and a download link
  /second    the page the new-tab link opens
  /files/... a file sent as an attachment
  /probe     a plain resource
  /report    takes the page's report in its query
"""

import json
import os
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# The script is the organisation server's demo article's own.
BRIDGE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                             'devserver', 'tarno', 'app', 'article_bridge.js')
with open(BRIDGE_SCRIPT, encoding='utf-8') as script:
    ARTICLE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Demo article</title>
<style>
 body { font-family: sans-serif; margin: 0; padding: 0; }
 a.big { position: absolute; left: 0; width: 300px; height: 60px; display: block;
         background: #d8e8f8; font-size: 20px; line-height: 60px; text-align: center; }
 #newtab { top: 0; } #download { top: 70px; }
 #user { position: absolute; top: 150px; left: 10px; font-size: 22px; }
</style>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>@SCRIPT@</script></head>
<body>
<a class="big" id="newtab" href="/second" target="_blank">Open in a new tab</a>
<a class="big" id="download" href="/files/report.pdf">Download report</a>
<div id="user">Waiting</div>
</body></html>
""".replace('@SCRIPT@', script.read())

SECOND = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Second page</title></head>
<body style="font-family: sans-serif"><h1>Second page</h1></body></html>"""


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(self.server.log_path, 'a', encoding='utf-8') as log:
            log.write(json.dumps({'path': self.path, 'host': self.headers.get('Host'),
                                  'token': self.headers.get('X-Access-Token')}) + '\n')
        path = self.path.split('?')[0]
        if path == '/article':
            self.send_body(ARTICLE.encode('utf-8'), 'text/html; charset=utf-8')
        elif path == '/second':
            self.send_body(SECOND.encode('utf-8'), 'text/html; charset=utf-8')
        elif path.startswith('/files/'):
            self.send_body(b'%PDF-1.4 demo\n' * 100, 'application/pdf',
                           {'Content-Disposition': 'attachment; filename="report.pdf"'})
        elif path in ('/probe', '/report'):
            self.send_body(b'ok', 'text/plain')
        else:
            self.send_error(404)

    def send_body(self, body, content_type, headers=None):
        self.send_response(200)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)


class Server(ThreadingHTTPServer):
    def get_request(self):
        # A client that turns the certificate down ends the handshake here,
        # before any request: logged, so a test can tell it came.
        try:
            return super().get_request()
        except OSError as error:
            with open(self.log_path, 'a', encoding='utf-8') as log:
                log.write(json.dumps({'refused': str(error)}) + '\n')
            raise


def main(argv):
    server = Server(('127.0.0.1', 0), Handler)
    server.log_path = argv[3]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(argv[1], argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print('port %d' % server.server_address[1], flush=True)
    # Ends when the test closes standard input.
    import threading
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == '__main__':
    main(sys.argv)
