import { useEffect, useState } from 'preact/hooks';

// Focus goes back to the control that opened a panel or dialog when it closes,
// once the redraw has lifted the inert mark from the page below. Taken while
// drawing: by the time effects run, the inert page has lost its focus.
export function useReturnFocus(): void {
  const [opener] = useState(() => document.activeElement);
  useEffect(() => {
    return () =>
      queueMicrotask(() => {
        if (opener instanceof HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
      });
  }, []);
}
