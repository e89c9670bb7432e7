import type { ComponentChildren } from 'preact';
import { useEffect } from 'preact/hooks';
import { useReturnFocus } from '../lib/useReturnFocus';
import { Icon } from './Icon';
import './Dialog.css';

interface Props {
  class: string;
  labelledBy: string;
  // Without it the dialog is left only through its own controls.
  onClose?: () => void;
  // The close button's name, apart from the window's and the panel's «Закрыть».
  closeLabel?: string;
  children: ComponentChildren;
}

// A modal box over the whole window. A closable one also closes on Escape, its
// close button and a click beside it, and hands the focus back to its opener.
export function Dialog({ class: cls, labelledBy, onClose, closeLabel = 'Закрыть окно', children }: Props) {
  useReturnFocus();
  useEffect(() => {
    if (!onClose) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div class="dlg-back" onClick={(e) => e.target === e.currentTarget && onClose?.()}>
      <div class={`dlg ${cls}`} role="dialog" aria-modal="true" aria-labelledby={labelledBy}>
        {onClose && (
          <button type="button" class="x dlg-x" aria-label={closeLabel} onClick={onClose}>
            <Icon name="close" />
          </button>
        )}
        {children}
      </div>
    </div>
  );
}
