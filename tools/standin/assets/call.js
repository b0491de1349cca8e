// The stand-in call page: joining shows a "button.leave" (the sign of a running call) and starts the
// camera; leaving takes that button away after the page's delay ("never" keeps it). The page reports
// what it can do, what happens to the call and, when asked for, the rate of its timers.
(() => {
  const page = document.querySelector('main.call');
  const settings = page.dataset;
  const state = document.getElementById('call-state');
  const stage = document.getElementById('call-stage');
  let stream = null;

  const show = (text) => { state.textContent = text; };
  const peerConnections = () => {
    if (typeof RTCPeerConnection !== 'function') return false;
    try { new RTCPeerConnection().close(); return true; } catch (e) { return false; }
  };

  const startCamera = async () => {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      standin.report('camera', { ok: false, error: 'no mediaDevices' });
      return;
    }
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: true, video: true });
      const video = document.getElementById('camera');
      video.srcObject = stream;
      video.play().catch(() => {});
      standin.report('camera', { ok: true, tracks: stream.getTracks().map((t) => t.kind + ':' + t.readyState) });
    } catch (e) {
      standin.report('camera', { ok: false, error: String(e && e.name || e) });
    }
  };

  const leave = () => {
    const button = document.querySelector('button.leave');
    show('Leaving…');
    standin.report('leaving', { delay: settings.leave });
    if (settings.leave === 'never') return;
    setTimeout(() => {
      if (stream) for (const track of stream.getTracks()) track.stop();
      if (button) button.remove();
      show('You left the call.');
      standin.report('left');
    }, Number(settings.leave));
  };

  const join = () => {
    if (document.querySelector('button.leave')) return;
    const button = document.createElement('button');
    button.className = 'leave';
    button.textContent = 'Leave call';
    button.addEventListener('click', leave);
    stage.append(button);
    show('You are in the call.');
    standin.report('joined');
    startCamera();
  };
  document.querySelector('button.join').addEventListener('click', join);
  // After the load, so the shell's script (injected when the document is parsed) sees the call begin.
  if (settings.join === 'auto') addEventListener('load', join);

  addEventListener('load', () => {
    // Whether the nested frame loaded: it stays on its first, empty document when it was stopped.
    const frame = document.getElementById('call-frame');
    let framed = 'no frame';
    try { framed = frame ? (frame.contentDocument ? frame.contentDocument.URL : 'no document') : framed; } catch (e) { framed = 'other origin'; }
    standin.report('call-page', {
      peerConnections: peerConnections(),
      mediaDevices: !!(navigator.mediaDevices && navigator.mediaDevices.getUserMedia),
      userAgent: navigator.userAgent,
      framed,
      viewport: [innerWidth, innerHeight],
      visibility: document.visibilityState,
    });
  });

  if (settings.ticks === 'on') {
    // A 100 ms timer, and a report of how far it got every two seconds, with the page's clock.
    let ticks = 0;
    setInterval(() => { ticks += 1; }, 100);
    setInterval(() => standin.report('ticks', { ticks, at: performance.now(), visibility: document.visibilityState }), 2000);
  }
})();
