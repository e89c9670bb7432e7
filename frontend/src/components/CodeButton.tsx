import { useActions, usePage } from '../lib/page';
import { canInstall } from '../lib/state';
import { Icon } from './Icon';

// «Установить по коду», on both tabs: a friend with nothing installed starts on «Каталог».
export function CodeButton() {
  const { openImport } = useActions();
  const [shown, busy] = usePage((s) => [canInstall(s), s.installingPkg !== ''] as const);
  if (!shown) return null;
  return (
    <button type="button" class="pill small code-btn" disabled={busy} onClick={openImport}>
      <Icon name="download" size={16} />
      Установить по коду
    </button>
  );
}
