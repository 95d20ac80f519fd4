#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The trading backend of bench/large_lists.sh: it answers the client's five polled resources and
# its history on 127.0.0.1, with as many open positions and pending orders as the bench asks for,
# and the same bytes on every refresh while the counts stay. Each answer to /positions and
# /pending-orders (and of the analysis) is logged with its count and the CLOCK_MONOTONIC time at which it was sent, so
# the bench can time the first paint from the answer.
#
#   large_lists_backend.py PORT_FILE LOG_FILE
#     Listens on a free port of 127.0.0.1, writes it to PORT_FILE, and logs to LOG_FILE:
#       GET /account                      (one line per refresh)
#       sent /positions COUNT SECONDS
#     POST /bench/lists {"positions": N, "orders": M, "indicators": K, "account_bytes": B} sets the
#     counts of the next answers; the analysis then carries K indicator values, and the account
#     answer is padded to about B bytes with a member no reader asks for (0: not padded).
#     POST /positions/TICKET/close closes that position, as a backend would.
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port_file, log_path = sys.argv[1], sys.argv[2]
log = open(log_path, "a", buffering=1)
log_lock = threading.Lock()


def note(line):
    with log_lock:
        log.write(line + "\n")


def position(ticket):
    side = "BUY" if ticket % 2 else "SELL"
    return {"ticket": ticket, "symbol": "XAUUSD", "type": side, "volume": 0.01, "price_open": 2300.0 + ticket % 97,
            "price_current": 2345.6, "sl": 2250.0, "tp": 2450.0, "profit": round((ticket % 41) - 20.5, 2),
            "open_time": 1700000000 + ticket, "magic": 7}


def order(ticket):
    kind = "BUY_STOP" if ticket % 2 else "SELL_LIMIT"
    return {"ticket": ticket, "symbol": "XAUUSD", "type": kind, "volume": 0.01, "price_open": 2350.0 + ticket % 89,
            "sl": 2320.0, "tp": 2410.0, "time_setup": 1700000000 + ticket, "magic": 7}


def encoded(value):
    return json.dumps(value).encode()




def account(size):
    body = {"login": 5012, "server": "Bench-Demo", "is_demo": True, "balance": 10000.0, "equity": 10012.5,
            "margin": 0.0, "margin_free": 10000.0, "profit": 12.5, "currency": "USD", "leverage": 100}
    if size > 0:
        body["padding"] = ["x" * 98] * (size // 103)
    return encoded(body)


fixed = {
    "/candles/XAUUSD": encoded([{"time": 1700000000 + 900 * i, "open": 2340.0 + i % 7, "high": 2346.0 + i % 7,
                                 "low": 2335.0 + i % 7, "close": 2342.0 + i % 7, "volume": 10} for i in range(200)]),
    "/history": encoded([]),
}


def analysis(indicators):
    values = {"rsi": 50.0, "sma_20": 2344.0, "sma_50": 2340.0} if indicators == 0 else \
        {f"indicator_{i:04d}": round(i * 0.37, 2) for i in range(indicators)}
    return encoded({"symbol": "XAUUSD", "action": "HOLD", "confidence": 0.5, "price": 2345.6,
                    "votes": [{"name": "trend", "action": "HOLD", "detail": "flat", "weight": 1.0}],
                    "indicators": values})


lists = {"/account": (0, account(0)), "/positions": (0, encoded([])), "/pending-orders": (0, encoded([])),
         "/analysis/XAUUSD": (0, analysis(0))}
lists_lock = threading.Lock()


class Backend(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def send_body(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/account":
            note("GET /account")
        if path in lists:
            with lists_lock:
                count, body = lists[path]
            self.send_body(200, body)
            note(f"sent {path} {count} {time.monotonic():.6f}")
        elif path in fixed:
            self.send_body(200, fixed[path])
        else:
            self.send_body(404, encoded({"detail": "not here"}))

    def do_POST(self):
        data = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        parts = self.path.split("/")
        # POST /positions/TICKET/close: the position goes from the next answers.
        if len(parts) == 4 and parts[1] == "positions" and parts[3] == "close" and parts[2].isdigit():
            ticket = int(parts[2])
            with lists_lock:
                count, body = lists["/positions"]
                kept = [item for item in json.loads(body) if item["ticket"] != ticket]
                lists["/positions"] = (len(kept), encoded(kept))
            self.send_body(200, encoded({"success": len(kept) < count}))
            note(f"closed {ticket}")
            return
        if self.path != "/bench/lists":
            self.send_body(404, encoded({"detail": "not here"}))
            return
        wanted = json.loads(data)
        positions = int(wanted.get("positions", 0))
        orders = int(wanted.get("orders", 0))
        indicators = int(wanted.get("indicators", 0))
        account_bytes = int(wanted.get("account_bytes", 0))
        # Tickets apart, so that a position and an order never share a number.
        made = {"/positions": (positions, encoded([position(100000 + i) for i in range(positions)])),
                "/pending-orders": (orders, encoded([order(500000 + i) for i in range(orders)])),
                "/analysis/XAUUSD": (indicators, analysis(indicators)),
                "/account": (account_bytes, account(account_bytes))}
        with lists_lock:
            lists.update(made)
        self.send_body(200, encoded({"positions": positions, "orders": orders, "indicators": indicators}))

    def log_message(self, fmt, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Backend)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
