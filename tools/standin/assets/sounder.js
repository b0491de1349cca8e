// Included only while a test has switched it on: the page plays its own sound for new mail of its
// site, unless the shell said it sounded that mail already, and tells the shell which ids it sounded
// (the "mailSounded" page message), so the shell's notification for them stays quiet.
(() => {
  const byShell = new Set();
  const report = window.brindlowMailSounded;
  window.brindlowMailSounded = (host, ids) => {
    for (const id of Array.isArray(ids) ? ids : []) byShell.add(id);
    report(host, ids);
  };
  (async () => {
    for (;;) {
      let ids;
      try {
        const r = await fetch('/_standin/to-sound', { cache: 'no-store' });
        if (r.status === 204) return;
        ids = await r.json();
      } catch (e) {
        await new Promise((done) => setTimeout(done, 1000));
        continue;
      }
      if (!ids.length) continue;
      const mine = ids.filter((id) => !byShell.has(id));
      if (mine.length) standin.post('mailSounded', mine);
      // Handed back either way, so the site hands the mail out to the shell.
      await fetch('/_standin/sounded', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ ids, sounded: mine }),
      }).catch(() => {});
    }
  })();
})();
