"""The stand-in web app on its own: hosts through the proxy, TLS from its CA, refusals, the control
port, page commands, the sign-in round trip and files. Needs no app binary."""

import base64
import hashlib
import http.client
import json
import signal
import subprocess
import threading
import time
import unittest
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

from harness.case import E2ECase
from harness.settings import PYTHON
from harness.standin import SCRIPT, StandIn

HOME = "https://app.brindlow.test"
BARE = "https://brindlow-sites.test"
ACME = "https://acme.brindlow-sites.test"


class StandInHosts(E2ECase):
    needs_app = False

    def test_every_stand_in_host_answers_over_tls_from_its_ca(self):
        cases = [
            ("home inbox", f"{HOME}/", 200, "<title>Inbox · Brindlow</title>"),
            ("home routed section", f"{HOME}/mail/42", 200, "<title>Inbox · Brindlow</title>"),
            ("company inbox", f"{ACME}/", 200, "<title>Acme · Brindlow</title>"),
            ("company on the bare domain", f"{BARE}/globex/mail/42", 200, "<title>Globex · Brindlow</title>"),
            ("reserved name on the bare domain", f"{BARE}/chat/x", 404, ""),
            ("sign-in on the bare domain", f"{BARE}/door/login", 200, "<title>Sign in to Brindlow</title>"),
            ("call page", f"{ACME}/call/0123456789abcdef/room-1", 200, "<title>Call room-1 · Brindlow</title>"),
            ("maker's site", "https://www.brindlow-maker.test/", 200, "Download"),
            ("outside site", "https://outside.example.test/", 200, "<title>Outside Example</title>"),
            ("outside frame", "https://outside.example.test/frame", 200, 'data-role="frame"'),
            ("plain http", "http://outside.example.test/", 200, "<title>Outside Example</title>"),
        ]
        for name, url, status, text in cases:
            with self.subTest(name):
                got, _, body = self.standin.fetch(url)
                self.assertEqual(got, status)
                self.assertIn(text, body.decode())

    def test_curl_through_the_proxy_trusts_only_the_stand_in_ca(self):
        base = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--proxy", self.standin.proxy]
        trusted = subprocess.run([*base, "--cacert", self.standin.ca, f"{HOME}/"], capture_output=True, text=True)
        self.assertEqual(trusted.stdout, "200")
        untrusted = subprocess.run([*base, "--cacert", "/etc/ssl/certs/ca-certificates.crt", f"{HOME}/"],
                                   capture_output=True, text=True)
        self.assertNotEqual(untrusted.returncode, 0)

    def test_ca_cannot_vouch_for_other_names(self):
        state = Path(self.standin.ca).parent
        work = self.work / "forged"
        work.mkdir(exist_ok=True)
        subprocess.run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-keyout", work / "k", "-out", work / "csr", "-subj", "/CN=bank.example.com"],
                       check=True, capture_output=True)
        (work / "ext").write_text("subjectAltName=DNS:bank.example.com\n")
        subprocess.run(["openssl", "x509", "-req", "-in", work / "csr", "-CA", state / "ca.pem",
                        "-CAkey", state / "ca.key", "-set_serial", "7", "-out", work / "pem",
                        "-extfile", work / "ext"], check=True, capture_output=True)
        verify = subprocess.run(["openssl", "verify", "-CAfile", state / "ca.pem", work / "pem"],
                                capture_output=True, text=True)
        self.assertNotEqual(verify.returncode, 0)
        self.assertIn("permitted subtree violation", verify.stdout + verify.stderr)

    def test_other_hosts_are_refused_and_logged(self):
        for url in ("https://example.com/", "http://example.com/", "https://app.brindlow.test:8443/",
                    "https://x.acme.brindlow-sites.test/", "https://ab.brindlow-sites.test/"):
            with self.subTest(url):
                mark = self.standin.mark()
                try:
                    status = self.standin.fetch(url)[0]
                except OSError:  # a refused CONNECT
                    status = 502
                self.assertEqual(status, 502)
                refused = self.standin.log(mark, kind="refused")
                self.assertEqual([urlsplit(url).hostname], [e["host"] for e in refused])

    def test_down_refuses_only_that_host_until_up(self):
        self.standin.down()
        with self.assertRaises(OSError):
            self.standin.fetch(f"{HOME}/")
        self.assertEqual(self.standin.fetch(f"{ACME}/")[0], 200)
        self.standin.up()
        self.assertEqual(self.standin.fetch(f"{HOME}/")[0], 200)

    def test_dropping_cuts_requests_but_logs_their_paths(self):
        self.standin.down(how="drop")
        with self.assertRaises(OSError):
            self.standin.fetch(f"{HOME}/mail/?x=1")
        self.assertEqual([(e["method"], e["path"]) for e in self.standin.log(kind="refused")], [("GET", "/mail/")])

    def test_down_ends_an_open_tunnel(self):
        import http.client
        import ssl
        tunnel = http.client.HTTPSConnection("127.0.0.1", self.standin.info["proxyPort"], timeout=10,
                                             context=ssl.create_default_context(cafile=self.standin.ca))
        tunnel.set_tunnel(self.standin.home, 443)
        tunnel.request("GET", "/")
        self.assertEqual(tunnel.getresponse().read().count(b"<title>"), 1)
        self.standin.down()
        with self.assertRaises((OSError, http.client.HTTPException)):
            tunnel.request("GET", "/")
            tunnel.getresponse()
        tunnel.close()


class StandInLog(E2ECase):
    needs_app = False

    def test_log_names_cookies_and_form_fields_but_keeps_no_values(self):
        self.standin.fetch(f"{HOME}/mail/?after=0&wait=", headers={"Cookie": "brindlow_session=s3cr3t; theme=dark"})
        self.standin.fetch(f"{HOME}/door/redeem", data=b"ticket=t1ck3t&verifier=v3r1f13r",
                           headers={"Content-Type": "application/x-www-form-urlencoded"})
        entries = self.standin.requests()
        self.assertEqual(entries[0]["cookies"], ["brindlow_session", "theme"])
        self.assertEqual(entries[0]["query"], [["after", "0"], ["wait", ""]])
        self.assertEqual(entries[1]["formFields"], ["ticket", "verifier"])
        whole = json.dumps(self.standin.log()) + (self.work / "standin.out").read_text()
        for secret in ("s3cr3t", "t1ck3t", "v3r1f13r"):
            self.assertNotIn(secret, whole)

    def test_json_bodies_are_kept_and_reset_forgets_everything(self):
        self.standin.fetch(f"{BARE}/api/notices", data=b'{"after":{}}', headers={"Content-Type": "application/json"})
        self.assertEqual(self.standin.requests()[0]["json"], {"after": {}})
        self.standin.down()
        self.standin.reset()
        self.assertEqual(self.standin.log(), [])
        self.assertEqual(self.standin.control("GET", "/status")["down"], [])


class StandInPageCommands(E2ECase):
    needs_app = False

    def test_pages_poll_for_commands_only_while_enabled(self):
        self.assertNotIn(b"/_standin/commands", self.standin.fetch(f"{HOME}/")[2])
        self.assertEqual(self.standin.fetch(f"{HOME}/_standin/commands?role=page")[0], 204)
        self.standin.enable_commands()
        self.assertIn(b"/_standin/commands", self.standin.fetch(f"{HOME}/")[2])

    def test_commands_go_to_the_role_and_host_they_name(self):
        self.standin.enable_commands()
        self.standin.command("click", selector="#outside-link")
        self.standin.command("post", where="frame", host="outside.example.test", name="emailFrame", body="666")
        _, _, top = self.standin.fetch(f"{ACME}/_standin/commands?role=page")
        _, _, wrong_host = self.standin.fetch(f"{ACME}/_standin/commands?role=frame&wait=0")
        self.assertEqual([c["do"] for c in json.loads(top)], ["click"])
        self.assertEqual(json.loads(wrong_host), [])
        _, _, frame = self.standin.fetch("https://outside.example.test/_standin/commands?role=frame")
        self.assertEqual([c["body"] for c in json.loads(frame)], ["666"])

    def test_a_waiting_page_gets_a_command_as_soon_as_it_is_queued(self):
        self.standin.enable_commands()
        got = {}
        waiter = threading.Thread(target=lambda: got.update(
            reply=self.standin.fetch(f"{HOME}/_standin/commands?role=page")))
        waiter.start()
        self.standin.command("navigate", url=f"{ACME}/")
        waiter.join(15)
        self.assertEqual(json.loads(got["reply"][2])[0]["url"], f"{ACME}/")

    def test_a_page_that_went_away_while_waiting_takes_no_command(self):
        import http.client
        import ssl
        self.standin.enable_commands()
        gone = http.client.HTTPSConnection("127.0.0.1", self.standin.info["proxyPort"], timeout=10,
                                           context=ssl.create_default_context(cafile=self.standin.ca))
        gone.set_tunnel(self.standin.home, 443)
        gone.request("GET", "/_standin/commands?role=page")
        gone.close()
        self.standin.command("click", selector="#outside-link")
        _, _, reply = self.standin.fetch(f"{HOME}/_standin/commands?role=page&wait=5")
        self.assertEqual([c["selector"] for c in json.loads(reply)], ["#outside-link"])

    def test_reports_from_pages_land_in_the_log(self):
        self.standin.fetch(f"{ACME}/_standin/report", data=b'{"event": "go", "routed": "/mail/#/new", "kind": "x"}',
                           headers={"Content-Type": "application/json"})
        report = self.standin.reports("go")[0]
        self.assertEqual((report["kind"], report["host"], report["routed"]),
                         ("report", "acme.brindlow-sites.test", "/mail/#/new"))


class StandInHeavyPage(E2ECase):
    needs_app = False

    def test_heavy_inbox_is_the_same_bytes_every_time_with_its_rows_frame_and_poll(self):
        status, _, first = self.standin.fetch(f"{HOME}/heavy")
        self.assertEqual(status, 200)
        self.assertEqual(self.standin.fetch(f"{HOME}/heavy")[2], first)
        page = first.decode()
        blob = page.split('<script type="application/json" id="mail-data">', 1)[1].split("</script>", 1)[0]
        self.assertEqual(len(json.loads(blob)), 500)
        self.assertIn('src="https://outside.example.test/frame"', page)
        self.assertIn("fetch('/heavy/counts'", page)
        self.assertGreater(len(first), 300_000)
        counts = [json.loads(self.standin.fetch(f"{HOME}/heavy/counts")[2])["polls"] for _ in range(2)]
        self.assertEqual(counts, [1, 2])

    def test_home_serves_the_heavy_inbox_only_while_asked_and_timing_reports_visibility(self):
        self.assertIn(b"Search mail", self.standin.fetch(f"{HOME}/")[2])
        self.assertNotIn(b"mail-data", self.standin.fetch(f"{HOME}/")[2])
        self.standin.control("POST", "/heavy", {"on": True})
        self.standin.control("POST", "/timing", {"on": True})
        home = self.standin.fetch(f"{HOME}/")[2]
        self.assertEqual(home, self.standin.fetch(f"{HOME}/heavy")[2])
        self.assertIn(b"visibilitychange", home)
        self.assertNotIn(b"mail-data", self.standin.fetch(f"{ACME}/")[2])
        self.standin.reset()
        self.assertNotIn(b"mail-data", self.standin.fetch(f"{HOME}/")[2])


class StandInPolling(E2ECase):
    needs_app = False

    def poll(self, path: str) -> dict:
        status, _, body = self.standin.fetch(f"{HOME}{path}")
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_keep_holds_the_mailbox_steady_while_the_cursors_move_on(self):
        start = self.poll("/api/new-mail?after=0&wait=")["next"]
        for n in range(1, 6):
            self.standin.control("POST", "/polling/add", {
                "mail": [{"subject": f"m{n}"}], "chats": [{"tag": f"t{n}"}], "keep": 2})
        mail = self.poll(f"/api/new-mail?after={start}&wait=")
        self.assertEqual((mail["count"], mail["next"]), (2, start + 5))
        self.assertEqual([item["subject"] for item in mail["items"]], ["m4", "m5"])
        chat = self.poll("/a/chat/api/news?after=100")
        self.assertEqual((chat["badge"], chat["next"]), (2, 105))
        self.assertEqual([item["tag"] for item in chat["items"]], ["t4", "t5"])
        # What arrives later is news all the same, and without keep the mailbox grows again.
        self.standin.control("POST", "/polling/add", {"mail": [{"subject": "m6"}], "keep": 2})
        self.standin.control("POST", "/polling/add", {"mail": [{"subject": "m7"}]})
        mail = self.poll(f"/api/new-mail?after={start + 5}&wait=")
        self.assertEqual([item["subject"] for item in mail["items"]], ["m6", "m7"])
        self.assertEqual(mail["count"], 3)
        with self.assertRaises(OSError):
            self.standin.control("POST", "/polling/add", {"keep": 0})


class StandInSignIn(E2ECase):
    needs_app = False

    def sign_in(self, where: str, challenge: str) -> dict:
        status, headers, _ = self.standin.fetch(f"{where}/door/login", data=f"app={challenge}".encode())
        self.assertEqual(status, 303)
        callback = urlsplit(headers["Location"])
        self.assertEqual((callback.scheme, callback.netloc, callback.path), ("brindlow", "signed-in", ""))
        return {k: v[0] for k, v in parse_qs(callback.query).items()}

    def redeem(self, where: str, ticket: str, verifier: str):
        return self.standin.fetch(f"{where}/door/redeem", data=f"ticket={ticket}&verifier={verifier}".encode(),
                                  headers={"Content-Type": "application/x-www-form-urlencoded", "X-Brindlow-App": "1"})

    def test_ticket_redeems_once_with_the_matching_verifier(self):
        verifier = "v" * 43
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode().rstrip("=")
        for where, at in ((HOME, None), (BARE, BARE)):
            with self.subTest(where):
                callback = self.sign_in(where, challenge)
                self.assertEqual(len(callback["ticket"]), 43)
                self.assertEqual(callback.get("at"), at)
                self.assertEqual(self.redeem(where, callback["ticket"], "w" * 43)[0], 400)
                callback = self.sign_in(where, challenge)
                status, headers, _ = self.redeem(where, callback["ticket"], verifier)
                self.assertEqual(status, 303)
                self.assertIn("brindlow_session=", headers["Set-Cookie"])
                self.assertIn("Secure", headers["Set-Cookie"])
                self.assertEqual(self.redeem(where, callback["ticket"], verifier)[0], 400)

    def test_redeem_refuses_anything_but_the_apps_request_and_logs_why(self):
        verifier = "v" * 43
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode().rstrip("=")
        form = {"Content-Type": "application/x-www-form-urlencoded"}
        marked = {**form, "X-Brindlow-App": "1"}
        cases = [
            ("a GET", None, marked, "GET", "not a POST"),
            ("without the header", "ticket={t}&verifier={v}", form, None, "no X-Brindlow-App: 1"),
            ("a JSON body", '{{"ticket":"{t}"}}', {"Content-Type": "application/json", "X-Brindlow-App": "1"}, None,
             "not a form body"),
            ("fields in the other order", "verifier={v}&ticket={t}", marked, None, "the body is not ticket=…&verifier=…"),
            ("an extra field", "ticket={t}&verifier={v}&next=1", marked, None, "the body is not ticket=…&verifier=…"),
        ]
        for name, body, headers, method, why in cases:
            with self.subTest(name):
                ticket = self.sign_in(HOME, challenge)["ticket"]
                mark = self.standin.mark()
                data = body.format(t=ticket, v=verifier).encode() if body else None
                status, _, _ = self.standin.fetch(f"{HOME}/door/redeem", data=data, headers=headers, method=method)
                self.assertEqual(status, 400)
                self.assertEqual(self.standin.requests(mark, path="/door/redeem")[0]["note"], why)
                # The well-formed request still redeems the ticket afterwards.
                self.assertEqual(self.redeem(HOME, ticket, verifier)[0], 303)

    def test_sign_in_page_records_its_challenge_and_the_issuer_can_ask_for_the_company_site_domain(self):
        self.standin.fetch(f"{HOME}/door/login?app=C1&next=x")
        self.assertEqual(self.standin.control("GET", "/door/challenges")["challenges"], ["C1"])
        self.standin.control("POST", "/door/at", {"on": True})
        self.assertEqual(self.sign_in(HOME, "C1")["at"], BARE)

    def test_sign_in_required_sends_a_visitor_without_a_session_to_sign_in(self):
        self.standin.control("POST", "/door/require", {"on": True})
        status, headers, _ = self.standin.fetch(f"{HOME}/")
        self.assertEqual((status, headers["Location"]), (303, f"{BARE}/door/login"))
        status, headers, _ = self.standin.fetch(f"{ACME}/chat/")
        self.assertEqual((status, headers["Location"]), (303, f"{BARE}/door/login"))
        verifier = "v" * 43
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode().rstrip("=")
        _, headers, _ = self.redeem(BARE, self.sign_in(BARE, challenge)["ticket"], verifier)
        session = headers["Set-Cookie"].split(";")[0]
        self.assertIn("Max-Age=", headers["Set-Cookie"])
        self.assertEqual(self.standin.fetch(f"{ACME}/mail/", headers={"Cookie": session})[0], 200)
        self.assertEqual(self.standin.fetch(f"{HOME}/")[0], 200)

    def test_connect_page_hands_the_place_back_through_the_apps_scheme(self):
        status, headers, _ = self.standin.fetch(f"{ACME}/connect/mailbox?app=1&to=/mail/42")
        self.assertEqual((status, headers["Location"]), (303, "brindlow://connected?to=%2Fmail%2F42"))
        self.assertEqual(self.standin.fetch(f"{ACME}/connect/mailbox")[0], 200)


class StandInFiles(E2ECase):
    needs_app = False

    def test_files_and_their_disposition(self):
        cases = [
            ("attachment part shown", f"{HOME}/mail/part/1042/2/quote.pdf", "inline", "application/pdf"),
            ("attachment part downloaded", f"{ACME}/mail/part/1042/2/quote.pdf?download=1", "attachment",
             "application/pdf"),
            ("plain download", f"{HOME}/files/brochure.zip?size=1000", "attachment", "application/zip"),
            ("a document sent as attachment", f"{HOME}/files/guide.pdf", "attachment", "application/pdf"),
            ("installer", "https://www.brindlow-maker.test/download/brindlow_amd64.deb", "attachment",
             "application/vnd.debian.binary-package"),
        ]
        for name, url, disposition, kind in cases:
            with self.subTest(name):
                status, headers, body = self.standin.fetch(url)
                self.assertEqual(status, 200)
                self.assertTrue(headers["Content-Disposition"].startswith(disposition))
                self.assertEqual(headers["Content-Type"], kind)
                self.assertEqual(int(headers["Content-Length"]), len(body))
        self.assertEqual(len(self.standin.fetch(f"{HOME}/files/a.bin?size=1000")[2]), 1000)

    def test_manifest_offers_the_build_set_by_the_test(self):
        url = "https://www.brindlow-maker.test/download/linux.json"
        self.assertEqual(self.standin.fetch(url)[0], 404)
        self.standin.control("POST", "/manifest", {"build": "202601010000"})
        self.assertEqual(json.loads(self.standin.fetch(url)[2]), {"build": "202601010000"})
        self.standin.control("POST", "/manifest", {"body": "not json"})
        self.assertEqual(self.standin.fetch(url)[2], b"not json")
        self.standin.control("POST", "/manifest", {"build": "202601010000", "size": 100000})
        huge = self.standin.fetch(url)[2]
        self.assertEqual(len(huge), 100000)
        self.assertEqual(json.loads(huge)["build"], "202601010000")
        self.standin.control("POST", "/manifest", {"build": "202601010000", "delay": 1})
        started = time.monotonic()
        self.standin.fetch(url)
        self.assertGreaterEqual(time.monotonic() - started, 1)

    def test_files_can_come_slowly_without_length_or_cut_short(self):
        part = f"{HOME}/mail/part/1042/3/report.pdf?download=1"
        started = time.monotonic()
        status, headers, body = self.standin.fetch(part + "&mode=slow")
        self.assertGreaterEqual(time.monotonic() - started, 4, "the pieces came at once")
        self.assertEqual(int(headers["Content-Length"]), len(body))
        self.assertTrue(body.startswith(b"%PDF-"))

        status, headers, body = self.standin.fetch(part + "&mode=unsized")
        self.assertNotIn("Content-Length", headers)
        self.assertEqual(headers["Transfer-Encoding"], "chunked")
        self.assertEqual(len(body), 96 * 1024)

        with self.assertRaises(http.client.IncompleteRead) as cut:
            self.standin.fetch(part + "&mode=short")
        self.assertEqual(len(cut.exception.partial), 48 * 1024)

    def test_odd_names_are_offered_as_the_server_wrote_them(self):
        cases = {"climb": 'filename="../../climbed.txt"', "dots": 'filename=".."',
                 "control": "filename*=UTF-8''bell%07tab%09line%0Aend.txt"}
        for case in ("climb", "absolute", "backslash", "hidden", "dots", "control", "long"):
            with self.subTest(case):
                status, headers, body = self.standin.fetch(f"{HOME}/files/odd/{case}")
                self.assertEqual(status, 200)
                self.assertTrue(headers["Content-Disposition"].startswith("attachment; filename"))
                if case in cases:
                    self.assertEqual(headers["Content-Disposition"], f"attachment; {cases[case]}")
        self.assertEqual(self.standin.fetch(f"{HOME}/files/odd/other")[0], 404)
        status, headers, _ = self.standin.fetch(f"{HOME}/files/data.bin?bare=1&size=10")
        self.assertNotIn("Content-Disposition", headers)
        self.assertEqual(headers["Content-Type"], "application/octet-stream")


class StandInProcess(unittest.TestCase):
    def test_stops_cleanly_on_sigterm(self):
        import tempfile
        with tempfile.TemporaryDirectory() as work:
            standin = StandIn(Path(work) / "ca", Path(work)).start()
            standin.process.send_signal(signal.SIGTERM)
            self.assertEqual(standin.process.wait(10), 0)

    def test_help_documents_the_options_and_the_control_api(self):
        text = subprocess.run([PYTHON, str(SCRIPT), "--help"], capture_output=True, text=True, check=True).stdout
        for option in ("--port", "--control-port", "--state", "--site", "--ready-file", "POST /down", "GET  /log"):
            self.assertIn(option, text)
