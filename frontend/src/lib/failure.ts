// The native side's messages are shown as they are, but for two things: the
// "Error:" that the error's own string form puts in front is dropped, and the
// first letter is raised, since those messages start in lower case to be chained.
export function failureText(err: unknown): string {
  return rawText(err).replace(/^./su, (c) => c.toUpperCase());
}

// One failure among several, after the name of its package: the native
// side's "пакет <name>: " in front is dropped when it names that package.
export function failureReason(err: unknown, name: string): string {
  const text = rawText(err);
  const own = `пакет ${name}: `;
  return text.toLowerCase().startsWith(own.toLowerCase()) ? text.slice(own.length) : text;
}

function rawText(err: unknown): string {
  let text: string;
  if (err instanceof Error) text = err.message || String(err);
  else if (typeof err === 'string') text = err;
  else if (err && typeof (err as { message?: unknown }).message === 'string' && (err as { message: string }).message)
    text = (err as { message: string }).message;
  else text = String(err);
  return text.replace(/^Error:\s*/, '');
}
