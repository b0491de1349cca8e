// Included only while a test has enabled page commands: fetch them from the stand-in and obey.
(() => {
  const run = {
    click: (c) => document.querySelector(c.selector).click(),
    // "after": milliseconds on a timer first, as a page does after an await (no user gesture left).
    open: (c) => {
      const openAll = () => { for (let i = 0; i < (c.times || 1); i += 1) window.open(c.url, c.target || '_blank'); };
      return c.after ? new Promise((done) => setTimeout(() => { openAll(); done(); }, c.after)) : void openAll();
    },
    navigate: (c) => { location.href = c.url; },
    post: (c) => standin.post(c.name, c.body),
    message: (c) => { window.postMessage(c.data, c.origin || location.origin); },
    title: (c) => { document.title = c.text; },
    // Reports "alerting" first: once the alert is up the page can say nothing until it is answered.
    alert: (c) => new Promise((done) => {
      standin.report('alerting', { command: c.id });
      setTimeout(() => { alert(c.text); done(); }, c.after || 0);
    }),
    confirm: (c) => confirm(c.text),
    media: (c) => matchMedia(c.query).matches,
    focus: (c) => { const e = document.querySelector(c.selector); e.focus(); return document.activeElement === e; },
    value: (c) => document.querySelector(c.selector).value,
    // The page asks before it is left (the engine asks only once the user has touched the page).
    guard: () => {
      addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = ''; });
    },
    // Asks to capture ("camera", "microphone", "both" or "display") and says what came of it: the
    // live tracks' kinds (stopped at once), or the error's name.
    capture: async (c) => {
      const devices = navigator.mediaDevices;
      if (!devices) return { error: 'no mediaDevices' };
      try {
        const stream = c.kind === 'display' ? await devices.getDisplayMedia({ video: true })
          : await devices.getUserMedia({ audio: c.kind !== 'camera', video: c.kind !== 'microphone' });
        const tracks = stream.getTracks().map((t) => t.kind + ':' + t.readyState).sort();
        for (const t of stream.getTracks()) t.stop();
        return { tracks };
      } catch (e) {
        return { error: String(e && e.name || e) };
      }
    },
    // Every key the page gets from now on is reported.
    listen: () => {
      addEventListener('keydown', (e) => standin.report('key', {
        key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, target: e.target.id || e.target.tagName,
      }), true);
    },
  };
  const obey = async (c) => {
    try {
      // The hostile modes (hostile.js) bring commands of their own.
      const result = await (run[c.do] || standin.hostile[c.do])(c);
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
