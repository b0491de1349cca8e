"""End-to-end harness: the real binary under Xvfb on a private D-Bus session, against the stand-in."""
