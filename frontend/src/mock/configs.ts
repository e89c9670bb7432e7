// The mock's config files: texts held in memory, read and edited in place the
// way the native side does (only the value bytes of changed lines change).
import { valueProblem, type ConfigChange, type ConfigDocument, type ConfigEntry, type ConfigFileInfo } from '../lib/configs';

const CORE = [
  '[Logging.Disk]',
  '',
  '## Include unity log messages in log file output.',
  '# Setting type: Boolean',
  '# Default value: false',
  'WriteUnityLog = false',
  '',
].join('\r\n');

const MORE_COMPANY = [
  '## Settings file was created by plugin MoreCompany v0.9.1',
  '## Plugin GUID: me.kovrik.morecompany',
  '',
  '[General]',
  '',
  '## Максимум игроков в лобби.',
  '# Setting type: Int32',
  '# Default value: 32',
  '# Acceptable value range: From 1 to 50',
  'Max Players = 8',
  '',
  '## Показывать косметику других игроков.',
  '# Setting type: Boolean',
  '# Default value: true',
  'Cosmetics = true',
  '',
  '## Кто может менять настройки лобби.',
  '# Setting type: LobbyOwner',
  '# Default value: Host',
  '# Acceptable values: Host, Everyone, Nobody',
  'Settings Owner = Host',
  '',
  '## Какие сообщения писать в чат.',
  '# Setting type: ChatMessages',
  '# Default value: Joins, Leaves',
  '# Acceptable values: None, Joins, Leaves, Deaths, All',
  '# Multiple values can be set at the same time by separating them with , (e.g. Debug, Warning)',
  'Chat = Joins, Leaves',
  '',
  '## Громкость голоса.',
  '# Setting type: Single',
  '# Default value: 1',
  '# Acceptable value range: From 0 to 2',
  'Voice Volume = 1.2',
  '',
  '[Text]',
  '',
  '## Приветствие в чате.',
  '# Setting type: String',
  '# Default value: Hi!',
  'Greeting = Привет, \\"команда\\"!',
  '',
].join('\r\n');

// A library with thousands of settings, as some ship.
function shipLib(): string {
  const lines = ['## Settings file was created by plugin ShipLib v1.4.0', '## Plugin GUID: mirelle.shiplib', '', '[Items]'];
  for (let i = 0; i < 3000; i++)
    lines.push('', `## Цена предмета ${i}.`, '# Setting type: Int32', '# Default value: 10', `Item ${i} Price = ${i}`);
  return lines.join('\n') + '\n';
}

interface Parsed {
  section: string;
  entry: ConfigEntry;
  begin: number;
  end: number;
}

function parse(text: string): { plugin: string; version: string; guid: string; entries: Parsed[] } {
  let plugin = '';
  let version = '';
  let guid = '';
  let section = '';
  let notes: string[] = [];
  const entries: Parsed[] = [];
  const re = /[^\r\n]*(\r\n|\n|$)/g;
  for (let m = re.exec(text); m && m[0] !== ''; m = re.exec(text)) {
    const raw = m[0].replace(/\r?\n$/, '');
    const line = raw.trim();
    const created = /^## Settings file was created by plugin (.*) v(\S*)$/.exec(line);
    if (created) [, plugin, version] = created;
    else if (line.startsWith('## Plugin GUID: ')) guid = line.slice(16);
    else if (line.startsWith('#')) notes.push(line);
    else if (line.startsWith('[') && line.endsWith(']')) section = line.slice(1, -1);
    else if (line.includes('=')) {
      const eq = raw.indexOf('=');
      const after = raw.slice(eq + 1);
      const lead = after.length - after.trimStart().length;
      const begin = m.index + eq + 1 + lead;
      const value = after.trim();
      const note = (p: string) => notes.find((n) => n.startsWith(p))?.slice(p.length).trim();
      const range = /From (\S+) to (\S+)/.exec(note('# Acceptable value range:') ?? '');
      const type = note('# Setting type:') ?? '';
      const shown = (v: string) => (type === 'String' ? v.replace(/\\(.)/g, (_, c: string) => ({ n: '\n', t: '\t', r: '\r' })[c] ?? c) : v);
      entries.push({
        section,
        begin,
        end: begin + value.length,
        entry: {
          key: raw.slice(0, eq).trim(),
          value: shown(value),
          description: notes.filter((n) => n.startsWith('##')).map((n) => n.replace(/^## ?/, '')),
          type,
          default: shown(note('# Default value:') ?? ''),
          hasDefault: note('# Default value:') !== undefined,
          min: range?.[1].replace(',', '.') ?? '',
          max: range?.[2].replace(',', '.') ?? '',
          values: note('# Acceptable values:')?.split(', ') ?? null,
          flags: notes.some((n) => n.startsWith('# Multiple values')),
        },
      });
      notes = [];
    } else notes = [];
  }
  return { plugin, version, guid, entries };
}

const escape = (v: string) => v.replace(/[\\"'\n\t\r]/g, (c) => ({ '\n': '\\n', '\t': '\\t', '\r': '\\r' })[c] ?? '\\' + c);

export function createConfigFiles(owners: Record<string, string>) {
  const files: Record<string, string> = {
    'BepInEx/config/BepInEx.cfg': CORE,
    'BepInEx/config/me.kovrik.morecompany.cfg': MORE_COMPANY,
    'BepInEx/config/mirelle.shiplib.cfg': shipLib(),
  };
  const stamps: Record<string, number> = {};
  const title = (path: string, plugin: string) => (path.endsWith('/BepInEx.cfg') ? 'Настройки BepInEx' : plugin || path.split('/').pop()!);

  function document(path: string): ConfigDocument {
    const text = files[path];
    if (text === undefined) throw new Error('неверный путь к настройкам');
    const p = parse(text);
    const sections: ConfigDocument['sections'] = [];
    for (const { section, entry } of p.entries) {
      let s = sections.find((x) => x.name === section);
      if (!s) sections.push((s = { name: section, entries: [] }));
      s.entries!.push(entry);
    }
    return { path, title: title(path, p.plugin), plugin: p.plugin, version: p.version, guid: p.guid, modified: String(stamps[path] ?? 1), sections };
  }

  return {
    text: (path: string) => files[path],
    list(): ConfigFileInfo[] {
      return Object.keys(files).map((path) => {
        const p = parse(files[path]);
        return { path, title: title(path, p.plugin), plugin: p.plugin, version: p.version, guid: p.guid, package: owners[path] ?? '' };
      });
    },
    document,
    set(path: string, changes: ConfigChange[], modified: string): ConfigDocument {
      const doc = document(path);
      if (doc.modified !== modified) throw new Error('файл настроек изменился — откройте его заново');
      const parsed = parse(files[path]).entries;
      const edits: Array<[number, number, string]> = [];
      for (const c of changes) {
        const at = parsed.filter((x) => x.section === c.section && x.entry.key === c.key).pop();
        if (!at) throw new Error(`настройки «${c.key}» нет в файле — откройте его заново`);
        const problem = valueProblem(at.entry, c.value);
        if (problem) throw new Error(`настройка «${c.key}» (раздел «${c.section}»): ${problem.toLowerCase()}`);
        edits.push([at.begin, at.end, at.entry.type === 'String' ? escape(c.value) : c.value]);
      }
      let text = files[path];
      for (const [b, e, v] of edits.sort((x, y) => y[0] - x[0])) text = text.slice(0, b) + v + text.slice(e);
      files[path] = text;
      stamps[path] = (stamps[path] ?? 1) + 1;
      return document(path);
    },
  };
}
