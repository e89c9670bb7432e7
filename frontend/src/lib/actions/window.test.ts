import { describe, expect, it } from 'vitest';
import type { Answer } from './context';
import { flush, ready, setup } from './testing';

describe('quitting', () => {
  it.each<[string, string, Answer | null, boolean]>([
    ['nothing installs', '', null, true],
    ['an install runs, the player confirms', 'Kovrik-MoreCompany', 'yes', true],
    ['an install runs, the player cancels', 'Kovrik-MoreCompany', 'cancel', false],
  ])('%s', async (_, installingPkg, answer, quits) => {
    const { store, actions, methods } = setup({}, { ...ready, installingPkg });
    const done = actions.quit();
    await flush();
    const question = store.get().question;
    expect(question?.title ?? null).toBe(answer ? 'Закрыть Дравну?' : null);
    if (answer) actions.answerQuestion(answer);
    await done;
    expect(methods().includes('Quit')).toBe(quits);
  });
});
