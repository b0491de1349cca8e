// Included only for the app benchmark: when this page loaded and first painted, in wall-clock ms,
// and each change of its visibility, so a program said to hide its window can be seen to hide the page.
(() => {
  const origin = performance.timeOrigin;
  let loaded = null;
  let contentful = null;
  let sent = false;
  const send = () => {
    if (sent || loaded === null || contentful === null) return;
    sent = true;
    standin.report('timing', { origin, loaded, contentful, visibility: document.visibilityState });
  };
  try {
    new PerformanceObserver((list) => {
      const paint = list.getEntries().find((e) => e.name === 'first-contentful-paint');
      if (paint) { contentful = origin + paint.startTime; send(); }
    }).observe({ type: 'paint', buffered: true });
  } catch (e) {
    contentful = NaN;  // no paint timing in this engine: reported as null
  }
  document.addEventListener('visibilitychange', () =>
    standin.report('visibility', { state: document.visibilityState, when: Date.now() }));
  addEventListener('load', () => {
    const nav = performance.getEntriesByType('navigation')[0];
    loaded = origin + (nav && nav.loadEventStart ? nav.loadEventStart : performance.now());
    send();
  });
})();
