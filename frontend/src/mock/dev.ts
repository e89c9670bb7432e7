// Dev server only: ?fail=1 fails the first catalogue load, ?offer=0 hides the
// browser offer, ?slow=1 slows installs down.
import { installMock } from './install';

const q = new URLSearchParams(location.search);
installMock(window, {
  failGames: Number(q.get('fail') ?? 0),
  offer: q.get('offer') !== '0',
  stepMs: q.get('slow') ? 900 : 150,
});
