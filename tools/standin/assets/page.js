// Stand-in page behaviour: event-driven only, so an idle page costs nothing.
const standin = (() => {
  const role = document.body.dataset.role || 'page';
  const report = (event, detail = {}) =>
    fetch('/_standin/report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ event, role, at: location.href, ...detail }),
      keepalive: true,
    }).catch(() => {});
  const post = (name, body) => {
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[name];
    return handler ? handler.postMessage(body) : undefined;
  };

  for (const mail of document.querySelectorAll('[data-email-id]')) {
    mail.addEventListener('mouseenter', () => post('emailFrame', mail.dataset.emailId));
  }
  const list = document.getElementById('mail-list');
  if (list) list.addEventListener('mouseleave', () => post('emailFrame', ''));

  addEventListener('message', (e) => {
    const d = e.data;
    if (e.origin !== location.origin || !d || d.type !== 'brindlow:go' || typeof d.path !== 'string') return;
    const shown = document.getElementById('routed');
    if (shown) shown.textContent = d.path;
    report('go', { routed: d.path });
  });
  addEventListener('email-id-copied', () => report('email-id-copied'));
  // Each report is a fetch of its own, and two sent in the same moment may reach the stand-in in
  // either order: the load and a count let the tests put a page's download events back in order.
  const load = Math.random().toString(36).slice(2);
  let downloadEvents = 0;
  addEventListener('file-download', (e) =>
    report('file-download', { detail: e.detail, load, seq: ++downloadEvents }));
  window.brindlowMailSounded = (host, ids) => report('mail-sounded', { host, ids });

  return { role, report, post };
})();
