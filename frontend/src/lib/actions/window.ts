import { busy } from './install';
import { quiet, type Context } from './context';
import { ask } from './switches';

// Quitting mid-install leaves a mod half downloaded: the player confirms it first.
export async function quit(c: Context): Promise<void> {
  if (busy(c)) {
    const text = 'Сейчас идёт установка. Если закрыть Дравну, она прервётся.';
    if ((await ask(c, { title: 'Закрыть Дравну?', text, yes: 'Закрыть' })) !== 'yes') return;
  }
  quiet(c, 'Quit');
}
