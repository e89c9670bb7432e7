// The native side's messages are shown as they are, but for two things: the
// "Error:" that the error's own string form puts in front is dropped, and the
// first letter is raised, since those messages start in lower case to be chained.
export function failureText(err: unknown): string {
  let text: string;
  if (err instanceof Error) text = err.message || String(err);
  else if (typeof err === 'string') text = err;
  else if (err && typeof (err as { message?: unknown }).message === 'string' && (err as { message: string }).message)
    text = (err as { message: string }).message;
  else text = String(err);
  return text.replace(/^Error:\s*/, '').replace(/^./su, (c) => c.toUpperCase());
}
