// Included only for the app benchmark: when this page loaded and first painted, in wall-clock ms.
(() => {
  const origin = performance.timeOrigin;
  let loaded = null;
  let contentful = null;
  let sent = false;
  const send = () => {
    if (sent || loaded === null || contentful === null) return;
    sent = true;
    standin.report('timing', { origin, loaded, contentful });
  };
  try {
    new PerformanceObserver((list) => {
      const paint = list.getEntries().find((e) => e.name === 'first-contentful-paint');
      if (paint) { contentful = origin + paint.startTime; send(); }
    }).observe({ type: 'paint', buffered: true });
  } catch (e) {
    contentful = NaN;  // no paint timing in this engine: reported as null
  }
  addEventListener('load', () => {
    const nav = performance.getEntriesByType('navigation')[0];
    loaded = origin + (nav && nav.loadEventStart ? nav.loadEventStart : performance.now());
    send();
  });
})();
