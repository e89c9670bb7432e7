import type { Message } from '../lib/messages';
import { fillPercent } from '../lib/progress';
import type { ProgressShown } from '../lib/state';
import { Icon } from './Icon';
import './Toast.css';

// The progress bar wins; a message set meanwhile waits underneath.
export function Toast({ progress, message }: { progress: ProgressShown | null; message: Message | null }) {
  if (progress) {
    const unknown = progress.share < 0;
    return (
      <div class="toast" key="progress" role="status">
        <div class="p-text">{progress.text}</div>
        <div class="p-track">
          <div class={`p-fill${unknown ? ' unknown' : ''}`} style={{ width: `${fillPercent(progress.share)}%` }} />
        </div>
      </div>
    );
  }
  if (!message) return null;
  const error = message.kind === 'error';
  return (
    <div class={`toast msg${error ? ' err' : ''}`} key="message" role={error ? 'alert' : 'status'}>
      <Icon name={error ? 'alert' : 'check'} size={16} />
      <span>{message.text}</span>
    </div>
  );
}
