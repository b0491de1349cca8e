// Included only for the app benchmark: when this page loaded and first painted, in wall-clock ms.
addEventListener('load', () => {
  const origin = performance.timeOrigin;
  const nav = performance.getEntriesByType('navigation')[0];
  const loaded = origin + (nav ? nav.loadEventStart : performance.now());
  const contentful = () => {
    const entry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    return entry ? origin + entry.startTime : null;
  };
  // Two animation frames after load the first frame has been presented, whatever the engine reports.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const framed = origin + performance.now();
    let sent = false;
    const send = () => {
      if (!sent) standin.report('timing', { origin, loaded, framed, contentful: contentful() });
      sent = true;
    };
    if (contentful() !== null || !('PerformanceObserver' in window)) return send();
    const watch = new PerformanceObserver(() => { watch.disconnect(); send(); });
    try { watch.observe({ type: 'paint', buffered: true }); } catch (e) { return send(); }
    setTimeout(() => { watch.disconnect(); send(); }, 2000);
  }));
});
