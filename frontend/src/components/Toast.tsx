import { usePage } from '../lib/page';
import { fillPercent } from '../lib/progress';
import { Icon } from './Icon';
import './Toast.css';

// The message stacks above the progress bar rather than waiting under it, so
// an install's result is not hidden by the browser download that follows it.
// The only component that draws the progress, so a progress event redraws nothing else.
// The live regions stay in the page from the start: screen readers often miss
// a region that appears together with its text.
export function Toast() {
  const [progress, message] = usePage((s) => [s.progress, s.message] as const);
  const error = message?.kind === 'error';
  const shown = (kind: boolean) =>
    message && error === kind && (
      <div class={`toast msg${error ? ' err' : ''}`}>
        <Icon name={error ? 'alert' : 'check'} size={16} />
        <span>{message.text}</span>
      </div>
    );
  return (
    <div class="toasts" role="region" aria-label="Сообщения">
      <div class="toast-live" role="status">
        {shown(false)}
      </div>
      <div class="toast-live" role="alert">
        {shown(true)}
      </div>
      {progress && (
        <div class="toast" key="progress">
          <div class="p-text" id="progress-text">
            {progress.text}
          </div>
          <div
            class="p-track"
            role="progressbar"
            aria-labelledby="progress-text"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progress.share < 0 ? undefined : fillPercent(progress.share)}
          >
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
