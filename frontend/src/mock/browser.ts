// Built on its own for the browser test and added as an init script, so the
// production bundle carries none of it.
import { installMock } from './install';
import type { MockOptions } from './world';

installMock(window, (window as unknown as { __dravnaMockOptions?: MockOptions }).__dravnaMockOptions ?? {});
