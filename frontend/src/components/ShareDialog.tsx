import { useEffect, useRef } from 'preact/hooks';
import { leftOut } from '../lib/actions/view';
import { usePage } from '../lib/page';
import { Dialog } from './Dialog';
import './CodeDialogs.css';

// Where the web view refused the clipboard: the code, selected, to copy by hand.
export function ShareDialog({ code, onClose }: { code: string; onClose: () => void }) {
  const left = usePage((s) => s.shareLeft);
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);
  return (
    <Dialog class="code-dlg" labelledBy="share-title" onClose={onClose}>
      <div class="kicker">Поделиться списком</div>
      <h2 class="head dlg-title" id="share-title">
        Код списка модов
      </h2>
      <p class="dlg-text">Не получилось скопировать код автоматически. Скопируйте его отсюда (Ctrl+C) и отправьте друзьям.</p>
      {left > 0 && <p class="dlg-text">Список длинный: {leftOut(left)}.</p>}
      <textarea
        class="code-field"
        ref={field}
        readOnly
        rows={5}
        spellcheck={false}
        aria-label="Код списка модов"
        value={code}
        onFocus={(e) => e.currentTarget.select()}
      />
      <div class="dlg-row">
        <button type="button" class="pill light" onClick={onClose}>
          Готово
        </button>
      </div>
    </Dialog>
  );
}
