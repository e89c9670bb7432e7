import { useEffect, useRef } from 'preact/hooks';
import type { Question } from '../lib/state';
import { Dialog } from './Dialog';

interface Props {
  question: Question;
  onAnswer: (answer: 'yes' | 'no' | 'cancel') => void;
}

// A question before a switch or a removal; Escape and a click beside it cancel.
export function QuestionDialog({ question, onAnswer }: Props) {
  const yes = useRef<HTMLButtonElement>(null);
  useEffect(() => yes.current?.focus({ preventScroll: true }), []);
  return (
    <Dialog class="code-dlg" labelledBy="question-title" onClose={() => onAnswer('cancel')}>
      <h2 class="head dlg-title" id="question-title">
        {question.title}
      </h2>
      <p class="dlg-text">{question.text}</p>
      <div class="dlg-row">
        <button type="button" class="pill light" ref={yes} onClick={() => onAnswer('yes')}>
          {question.yes}
        </button>
        <button type="button" class="pill" onClick={() => onAnswer(question.no ? 'no' : 'cancel')}>
          {question.no ?? 'Отмена'}
        </button>
      </div>
    </Dialog>
  );
}
