// Included only while a test has enabled page commands: fetch them from the stand-in and obey.
(() => {
  const run = {
    click: (c) => document.querySelector(c.selector).click(),
    open: (c) => { for (let i = 0; i < (c.times || 1); i += 1) window.open(c.url, c.target || '_blank'); },
    navigate: (c) => { location.href = c.url; },
    post: (c) => standin.post(c.name, c.body),
    message: (c) => { window.postMessage(c.data, c.origin || location.origin); },
    title: (c) => { document.title = c.text; },
  };
  const obey = async (c) => {
    try {
      const result = await run[c.do](c);
      standin.report('done', { command: c.id, result: result === undefined ? null : result });
    } catch (e) {
      standin.report('failed', { command: c.id, error: String(e && e.message || e) });
    }
  };
  // Some engine paths (window.open, for one) need a real user gesture: wait for a click anywhere.
  const arm = (c) => {
    const cover = document.createElement('button');
    cover.className = 'standin-arm';
    cover.textContent = 'Click to run test command ' + c.id;
    cover.addEventListener('click', () => { cover.remove(); obey(c); }, { once: true });
    document.body.append(cover);
    standin.report('armed', { command: c.id });
  };
  (async () => {
    for (;;) {
      let commands;
      try {
        const r = await fetch('/_standin/commands?role=' + standin.role, { cache: 'no-store' });
        if (r.status === 204) return;
        commands = await r.json();
      } catch (e) {
        await new Promise((done) => setTimeout(done, 1000));
        continue;
      }
      for (const c of commands) (c.gesture ? arm : obey)(c);
    }
  })();
})();
