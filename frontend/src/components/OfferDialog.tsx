import { useEffect, useRef, useState } from 'preact/hooks';
import { useActions, usePage } from '../lib/page';
import { Dialog } from './Dialog';
import { Icon } from './Icon';
import './OfferDialog.css';

// Left only through its two controls: no close button, no backdrop click, no key.
export function OfferDialog() {
  const tick = usePage((s) => s.offerTick);
  const { toggleOfferTick: onToggle, continueInstall: onContinue, neverOffer: onNever } = useActions();
  const go = useRef<HTMLButtonElement>(null);
  // The box itself is hidden, so its keyboard focus is drawn on the row.
  const [keyboard, setKeyboard] = useState(false);
  useEffect(() => {
    go.current?.focus({ preventScroll: true });
  }, []);
  return (
    <Dialog class="offer" labelledBy="offer-title">
      <div class="kicker">Перед установкой</div>
      <h2 class="head dlg-title" id="offer-title">
        Яндекс Браузер
      </h2>
      <p class="dlg-text">
        Быстрый браузер с блокировкой назойливой рекламы и встроенным переводом страниц — удобно читать описания
        модов на английском.
      </p>
      <label class={`tick${tick ? ' on' : ''}${keyboard ? ' kb' : ''}`}>
        <input
          type="checkbox"
          checked={tick}
          onChange={onToggle}
          onFocus={(e) => setKeyboard(e.currentTarget.matches(':focus-visible'))}
          onBlur={() => setKeyboard(false)}
        />
        <span class="box" aria-hidden="true">
          {tick && <Icon name="check" size={18} />}
        </span>
        Да, установить Яндекс Браузер
      </label>
      <p class="offer-small">
        Необязательно: Дравна работает и без него.{' '}
        <button type="button" class="linkbtn" onClick={onNever}>
          Больше не предлагать
        </button>
      </p>
      <div class="dlg-row offer-row">
        <button type="button" class="pill light" ref={go} onClick={onContinue}>
          Продолжить установку мода
        </button>
      </div>
    </Dialog>
  );
}
