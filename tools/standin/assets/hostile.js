// Included with the page commands: what a hostile page or frame does to the shell, without a click
// (see site_hostile_frames.py). Each returns what the page saw, where there is anything to see.
standin.hostile = (() => {
  // A frame of this frame's own, on about:blank: it inherits this frame's origin.
  const blankChild = () => {
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    document.body.append(frame);
    return frame.contentWindow;
  };
  return {
    // A link with a target, clicked by script.
    openLink: (c) => {
      const link = document.createElement('a');
      link.href = c.url;
      link.target = c.target || '_blank';
      document.body.append(link);
      link.click();
    },
    // A form aimed at a new window, submitted by script.
    submitForm: (c) => {
      const form = document.createElement('form');
      form.action = c.url;
      form.method = 'get';
      form.target = c.target || '_blank';
      document.body.append(form);
      form.submit();
    },
    // window.open of a blank frame of this frame's own.
    openFromChild: (c) => { blankChild().open(c.url, '_blank'); },
    prompt: (c) => prompt(c.text, c.value || ''),
    // A dialog of a blank frame of this frame's own; reports "alerting" first, as alert does.
    alertFromChild: (c) => new Promise((done) => {
      standin.report('alerting', { command: c.id });
      setTimeout(() => { blankChild().alert(c.text); done(); }, 0);
    }),
    // Loads an iframe of this page anew (the outside frame unless named), and waits until it has.
    reframe: (c) => new Promise((done) => {
      const frame = document.getElementById(c.frame || 'outside-frame');
      frame.addEventListener('load', () => done(), { once: true });
      frame.src = c.url;
    }),
    // Where an element of this page sits, in CSS pixels from the view's top left, and the view's size.
    locate: (c) => {
      const box = document.querySelector(c.selector).getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2, width: innerWidth, height: innerHeight };
    },
    // A page message of `megabytes` MiB: a list holding one long text.
    giant: (c) => { standin.post(c.name, ['x'.repeat(Math.round(c.megabytes * 1024 * 1024))]); },
  };
})();
