#!/usr/bin/python3
"""The Brindlow stand-in web app.

Serves the home site, every company site, the sign-in pages, attachments and downloads, the maker's
site and one outside site, all from loopback: it is an HTTP proxy that answers CONNECT for those
hosts itself, with a leaf certificate from its own throwaway CA. Tests steer it over a JSON control
port. Python 3 standard library only; stops cleanly on SIGTERM.
"""

import sys

sys.dont_write_bytecode = True

import argparse  # noqa: E402
import importlib  # noqa: E402
import json  # noqa: E402
import os  # noqa: E402
import signal  # noqa: E402
import ssl  # noqa: E402
import threading  # noqa: E402
from pathlib import Path  # noqa: E402

import certs  # noqa: E402
import control  # noqa: E402
import proxy  # noqa: E402
from hosts import Hosts  # noqa: E402
from state import State  # noqa: E402

# Each site module registers its handlers when imported. Registration order is match order: the
# door, files and polling endpoints come before the catch-all company pages.
for site in ("site_internal", "site_door", "site_files", "site_polling", "site_hushvault", "site_heavy",
             "site_hostile_frames", "site_pages"):
    importlib.import_module(site)

REPO = Path(__file__).resolve().parents[2]
EPILOG = """control API (JSON over http://127.0.0.1:CONTROL_PORT):
  GET  /status                 ports, CA path, hosts, which hosts are down
  POST /reset                  forget the log, queued commands, sign-ins and every switch
  POST /down  {"host": H, "how": "refuse"|"drop"}
                               take H down (default: the home host): refuse its connections, or
                               open them and cut every request (the log keeps the paths tried);
                               /up {"host": H} or {} for all
  GET  /log?since=N&kind=K&host=H&path=P&event=E
                               request log entries after N (kinds: request, refused, report)
  POST /commands/enable {"on": true}
                               pages loaded from now on fetch and obey page commands
  POST /commands {"do": D, ...} or a list of them
                               D is click {selector}, open {url, times, after: ms on a timer},
                               navigate {url}, post {name, body}, message {data}, title {text},
                               alert {text, after: ms}, confirm {text}, media {query},
                               focus {selector}, value {selector}, guard (a beforeunload
                               handler), listen (report every key the page gets); and what a
                               hostile frame does without a click: openLink {url} (a target
                               link clicked by script), submitForm {url} (a form aimed at a new
                               window), openFromChild {url} and alertFromChild {text} (through
                               a blank frame of its own), prompt {text, value}, giant {name,
                               megabytes} (a page message that large), reframe {url,
                               frame} (the page loads its iframe anew) and locate {selector}
                               (where an element sits in the view); the outside site
                               serves /hostile/attachment (sent as an attachment) and
                               /hostile/to-door (a redirect to the sign-in page) for them;
                               "where": page (default), frame or call; "host": only that host;
                               "gesture": true waits for a real click anywhere in the page
  POST /timing {"on": true}    pages report load and first-paint times and each change of their
                               visibility (for the benchmark)
  POST /heavy {"on": true}     the home site's / serves the heavy inbox (always at /heavy): about
                               500 mail rows from inline JSON, a few hundred KB of generated
                               script, an outside iframe and a badge polled every 5 s
  POST /manifest {"build": B}  the update manifest offers build B (null: 404); {"body": TEXT}
                               answers that text, {"size": N} an N-byte object, and
                               {"delay": SECONDS} holds the answer back
  POST /hushvault/challenge    a fresh challenge for the device key to sign
  POST /hushvault/verify {"public": P, "text": T, "signature": S}
                               whether S (DER, Base64) signs T for the X9.63 key P (Base64)
  POST /polling/add {"host": H | "company": C, "mail": [...], "notices": [...], "chats": [...],
                     "website": [...], "counts": {"mail"|"chat"|"website": N}, "wait": [...],
                     "soundFirst": true}
                               queue what the polling endpoints hand out next (the home site by
                               default); soundFirst holds mail back until a page sounded it
  POST /polling/answer {"endpoint": "mail"|"chat"|"website"|"summary"|"notices", "status": S,
                        "body": TEXT, "delay": SECONDS, "host": H, "times": N}
                               switch an endpoint's answer (401, 404, malformed, slow); the
                               endpoint alone puts it back
  POST /polling/companies {"names": [...], "gone": [...], "label": B}
                               the companies the notices list
  POST /polling/sounder {"on": true}
                               pages loaded from now on sound new mail themselves and post
                               "mailSounded"
  POST /calls {"join": "auto"|"click"}
                               call pages served from now on join their call at once (default:
                               on a click of "Join call"); /call/ID/ROOM?leave=MS|never sets how
                               long the leave button stays after a click, ?ticks=1 reports a timer
  POST /door/require {"on": true}
                               the home site and the company sites send a visitor without a
                               session to the sign-in page
  POST /door/at {"on": true}   sign-in callbacks ask for the ticket to be redeemed on the
                               company-site domain ("at")
  GET  /door/challenges        the challenges the sign-in page was opened with

The log never holds cookie values, credentials or form values: cookie names only."""


def options(argv):
    parser = argparse.ArgumentParser(
        prog="standin.py", description=__doc__.split("\n\n")[0].strip(), epilog=EPILOG,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=18443,
                        help="proxy port on 127.0.0.1 (default 18443; 0 picks a free one)")
    parser.add_argument("--control-port", type=int, default=18444,
                        help="control port on 127.0.0.1 (default 18444; 0 picks a free one)")
    parser.add_argument("--state", type=Path, default=REPO / "build" / "standin-ca",
                        help="folder of the throwaway CA and leaf (default build/standin-ca); made on "
                             "first start, reused afterwards")
    parser.add_argument("--site", default="https://app.brindlow.test/", help="home address")
    parser.add_argument("--app-domain", default="brindlow-sites.test", help="company-site domain")
    parser.add_argument("--maker", default="https://www.brindlow-maker.test/", help="maker's site")
    parser.add_argument("--outside", default="outside.example.test", help="the one outside host")
    parser.add_argument("--ready-file", type=Path,
                        help="write the status (ports, CA) as JSON here once listening")
    parser.add_argument("--make-certs", action="store_true",
                        help="make the CA and leaf if missing, print the CA path and exit")
    parser.add_argument("--quiet", action="store_true", help="print nothing when started")
    return parser.parse_args(argv)


def main(argv) -> int:
    args = options(argv)
    hosts = Hosts.from_addresses(args.site, args.app_domain, args.maker, args.outside)
    try:
        made = certs.ensure(args.state.resolve(), hosts)
    except certs.CertificateError as error:
        print(f"stand-in: {error}", file=sys.stderr)
        return 2
    if args.make_certs:
        print(made.ca)
        return 0

    # Block the stop signals before any thread starts, so only sigwait below receives them.
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(made.leaf, made.leaf_key)
    tls.set_alpn_protocols(["http/1.1"])
    state = State()
    try:
        proxy_server = proxy.ProxyServer(("127.0.0.1", args.port), hosts, state, tls)
        info = {"pid": os.getpid(), "proxyPort": proxy_server.server_address[1], "ca": str(made.ca),
                "leaf": str(made.leaf), "hosts": hosts.as_json()}
        control_server = control.ControlServer(("127.0.0.1", args.control_port), state, info)
    except OSError as error:
        print(f"stand-in: cannot listen: {error}", file=sys.stderr)
        return 2
    info["controlPort"] = control_server.server_address[1]
    servers = (proxy_server, control_server)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()

    if args.ready_file:
        partial = args.ready_file.with_name(args.ready_file.name + ".part")
        partial.write_text(json.dumps(info))
        partial.replace(args.ready_file)
    if not args.quiet:
        print(f"stand-in: proxy http://127.0.0.1:{info['proxyPort']}, control "
              f"http://127.0.0.1:{info['controlPort']}, CA {made.ca}", flush=True)

    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    stoppers = [threading.Thread(target=server.shutdown) for server in servers]
    for stopper in stoppers:
        stopper.start()
    for stopper in stoppers:
        stopper.join()
    for server in servers:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
