# A loopback site for the everyday checks: /page/NAME is a page titled "Page NAME" that sets the
# cookie "seen_NAME=cookie-NAME"; /file/NAME.bin is a download. Prints its port, then serves.
import http.server
import socketserver
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if len(parts) == 2 and parts[0] == "page":
            name = parts[1]
            body = (f"<html><head><title>Page {name}</title></head><body><h1>Page {name}</h1>"
                    f"<p><a href='/file/{name}.bin'>the file</a></p></body></html>").encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Set-Cookie", f"seen_{name}=cookie-{name}; Max-Age=86400; Path=/")
        elif len(parts) == 2 and parts[0] == "file":
            body = b"\x00binary file\x01" * 64
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", f"attachment; filename={parts[1]}")
        else:
            body = b"not here"
            self.send_response(404)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
