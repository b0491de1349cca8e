"""A server without the notices endpoint is asked again once its ten-minute pause has run out: until then
the company site is polled alone, then the app polls across companies again from a clean start.
Slow (label e2e-slow): it waits the real pause."""

from harness.polling import MAIL, PollingCase
from harness.wait import wait_for

PAUSE = 600


class NoticesReturn(PollingCase):
    def test_across_companies_again_after_the_pause(self):
        self.add(company="acme", counts={"mail": 2})
        self.answer("notices", status=404, times=1)
        self.standin.enable_commands()
        self.start_app()
        self.standin.command("click", selector="#company-acme")
        self.app.wait_title("Acme · Brindlow")
        refused = wait_for(self.notices, 30, "a notices request")[0]
        acme = self.company_host("acme")
        self.wait_polls(MAIL, 2, since=refused["seq"], host=acme)
        self.wait_badge(2)

        back = wait_for(lambda: self.notices(refused["seq"]), PAUSE + 60, "the notices request after the pause", 1)[0]
        self.assertGreaterEqual(back["time"] - refused["time"], PAUSE - 1, "asked again before the pause ran out")
        self.assertEqual(back["json"], {"after": {}})
        polled = [e for e in self.polls(MAIL, refused["seq"], host=acme) if e["seq"] < back["seq"]]
        self.assertTrue(polled and back["time"] - polled[-1]["time"] < 30, "the site alone was not polled to the end")
        # The switch starts the badge over; the first notices reply counts again.
        self.wait_badge(2)
        second = wait_for(lambda: self.notices(back["seq"]), 20, "the next notices request")[0]
        self.assertEqual(len(self.polls(MAIL, second["seq"], host=acme)), 0, "still polling the site alone")
