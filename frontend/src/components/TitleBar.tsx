import { useEffect, useState } from 'preact/hooks';
import { BrandMark } from './BrandMark';
import { Icon } from './Icon';
import './TitleBar.css';

interface Props {
  onMinimise: () => void;
  onMaximise: () => void;
  onClose: () => void;
}

// The window script (window_drag.js) says when the window stops or starts being
// resizable, which is when it is maximised or restored.
function useMaximised(): boolean {
  const [maximised, setMaximised] = useState(false);
  useEffect(() => {
    const on = (e: Event) => setMaximised(!!(e as CustomEvent<{ maximised: boolean }>).detail?.maximised);
    window.addEventListener('dravna-window', on);
    return () => window.removeEventListener('dravna-window', on);
  }, []);
  return maximised;
}

export function TitleBar({ onMinimise, onMaximise, onClose }: Props) {
  const maximised = useMaximised();
  return (
    <header class="titlebar">
      <div class="brand">
        <BrandMark />
        <span class="head brand-name">Дравна</span>
      </div>
      <div class="winbtns">
        <button type="button" aria-label="Свернуть" onClick={onMinimise}>
          <Icon name="min" size={16} />
        </button>
        <button type="button" aria-label={maximised ? 'Восстановить' : 'Развернуть'} onClick={onMaximise}>
          <Icon name="max" size={14} />
        </button>
        <button type="button" class="close" aria-label="Закрыть Дравну" onClick={onClose}>
          <Icon name="close" size={16} />
        </button>
      </div>
    </header>
  );
}
