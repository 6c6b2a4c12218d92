"""loopback_server.py LOG: a place search and map tile server on this machine alone, for the journeys.
It listens on 127.0.0.1 at a port of its own choosing, prints that port on the first line of standard output,
and writes every request's path to LOG. /search answers each address with the place named in PLACES (any
other address finds nothing); any other path answers a small grey map tile."""
import http.server, json, struct, sys, urllib.parse, zlib

PLACES = {
    "eiffel tower": {"lat": "48.8583701", "lon": "2.2944813", "display_name": "Tour Eiffel, Paris, France",
                     "name": "Tour Eiffel"},
}

def tile():
    # A 256x256 grey PNG, as a tile server would send.
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + b"\xc0" * 256 for _ in range(256))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 256, 256, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

TILE = tile()
log = open(sys.argv[1], "a", buffering=1)

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.path + "\n")
        url = urllib.parse.urlsplit(self.path)
        if url.path.rstrip("/").endswith("/search"):
            query = urllib.parse.parse_qs(url.query).get("q", [""])[0].strip().lower()
            place = PLACES.get(query)
            body, kind = json.dumps([place] if place else []).encode(), "application/json"
        else:
            body, kind = TILE, "image/png"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args): pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
