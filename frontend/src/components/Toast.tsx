import { usePage } from '../lib/page';
import { fillPercent } from '../lib/progress';
import { Icon } from './Icon';
import './Toast.css';

// The message stacks above the progress bar rather than waiting under it, so
// an install's result is not hidden by the browser download that follows it.
// The only component that draws the progress, so a progress event redraws nothing else.
export function Toast() {
  const [progress, message] = usePage((s) => [s.progress, s.message] as const);
  if (!progress && !message) return null;
  const error = message?.kind === 'error';
  return (
    <div class="toasts">
      {message && (
        <div class={`toast msg${error ? ' err' : ''}`} key="message" role={error ? 'alert' : 'status'}>
          <Icon name={error ? 'alert' : 'check'} size={16} />
          <span>{message.text}</span>
        </div>
      )}
      {progress && (
        <div class="toast" key="progress" role="status">
          <div class="p-text">{progress.text}</div>
          <div class="p-track">
            <div
              class={`p-fill${progress.share < 0 ? ' unknown' : ''}`}
              style={{ width: `${fillPercent(progress.share)}%` }}
            />
          </div>
        </div>
      )}
    </div>
  );
}
