import { BrandMark } from './BrandMark';
import { Icon } from './Icon';
import './TitleBar.css';

interface Props {
  onMinimise: () => void;
  onMaximise: () => void;
  onClose: () => void;
}

export function TitleBar({ onMinimise, onMaximise, onClose }: Props) {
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
        <button type="button" aria-label="Развернуть" onClick={onMaximise}>
          <Icon name="max" size={14} />
        </button>
        <button type="button" class="close" aria-label="Закрыть" onClick={onClose}>
          <Icon name="close" size={16} />
        </button>
      </div>
    </header>
  );
}
