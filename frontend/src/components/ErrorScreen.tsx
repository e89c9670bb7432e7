import { Icon } from './Icon';
import './Screens.css';

export function ErrorScreen({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div class="screen" role="alert">
      <div class="screen-box">
        <Icon name="alert" size={32} />
        <div class="error-text">{text}</div>
        <button type="button" class="pill" onClick={onRetry}>
          <Icon name="refresh" size={16} />
          Попробовать снова
        </button>
      </div>
    </div>
  );
}
