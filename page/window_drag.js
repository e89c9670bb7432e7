// Moves and resizes for a window without a frame. The page marks its title
// bar with the CSS custom property --dravna-drag: drag (and its buttons with
// no-drag); a press there asks the shell to move the window, a double press
// to toggle maximise. A press on the window's edge asks for a resize: GTK
// takes those presses itself before they reach the page, WebView2 leaves
// them to this script. The browser's context menu opens only in text fields.
(function (edge) {
  'use strict';
  // WebView2 has one channel for calls and window messages alike.
  const post = window.webkit
    ? (text) => window.webkit.messageHandlers.dravnaWindow.postMessage(text)
    : (text) => window.chrome.webview.postMessage(JSON.stringify({ window: text }));
  const region = (el) =>
    el instanceof Element ? getComputedStyle(el).getPropertyValue('--dravna-drag').trim() : '';

  let resizable = true;
  let style = null;
  const cursors = {
    n: 'ns-resize', s: 'ns-resize', e: 'ew-resize', w: 'ew-resize',
    ne: 'nesw-resize', sw: 'nesw-resize', nw: 'nwse-resize', se: 'nwse-resize',
  };
  const edgeAt = (x, y) => {
    if (!resizable) return '';
    const v = y < edge ? 'n' : y >= window.innerHeight - edge ? 's' : '';
    const h = x < edge ? 'w' : x >= window.innerWidth - edge ? 'e' : '';
    return v + h;
  };
  const showCursor = (name) => {
    if (!style) {
      style = document.createElement('style');
      (document.head || document.documentElement).appendChild(style);
    }
    const text = name ? `*, *::before, *::after { cursor: ${cursors[name]} !important; }` : '';
    if (style.textContent !== text) style.textContent = text;
  };
  window.addEventListener(
    'mousedown',
    (e) => {
      if (e.button !== 0) return;
      const at = edgeAt(e.clientX, e.clientY);
      if (at) {
        e.preventDefault();
        post('resize-' + at);
        return;
      }
      if (region(e.target) !== 'drag') return;
      e.preventDefault();
      post(e.detail >= 2 ? 'maximise' : 'drag');
    },
    true,
  );
  window.addEventListener('mousemove', (e) => showCursor(edgeAt(e.clientX, e.clientY)), true);

  // The browser's own menu (back, reload, print) makes no sense in an app:
  // it opens only where text is typed, for cut, copy and paste.
  const textInputs = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
  const typedIn = (el) =>
    el instanceof HTMLTextAreaElement ||
    (el instanceof HTMLInputElement && textInputs.has(el.type)) ||
    (el instanceof HTMLElement && el.isContentEditable);
  window.addEventListener(
    'contextmenu',
    (e) => {
      if (!typedIn(e.target)) e.preventDefault();
    },
    true,
  );
  document.addEventListener('mouseleave', () => showCursor(''));

  // The shell tells whether the window can be resized now (not when maximised).
  window.__dravnaWindow = {
    setResizable(value) {
      resizable = value;
      if (!value) showCursor('');
      // The page names its maximise button after it («Развернуть» / «Восстановить»).
      window.dispatchEvent(new CustomEvent('dravna-window', { detail: { maximised: !value } }));
    },
  };
})(DRAVNA_EDGE);
