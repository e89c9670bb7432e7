import { Icon } from './Icon';
import './Screens.css';

interface Props {
  text: string;
  onRetry: () => void;
  // The whole window's start-up error: the page's main region with its heading.
  // Without it, the error of one game's mod list inside that page.
  startUp?: boolean;
}

export function ErrorScreen({ text, onRetry, startUp = false }: Props) {
  const Box = startUp ? 'main' : 'div';
  return (
    <Box class="screen">
      <div class="screen-box" role="alert">
        <Icon name="alert" size={32} />
        {startUp && <h1 class="screen-title">Каталог не загрузился</h1>}
        <div class="error-text">{text}</div>
        <button type="button" class="pill" onClick={onRetry}>
          <Icon name="refresh" size={16} />
          Попробовать снова
        </button>
      </div>
    </Box>
  );
}
