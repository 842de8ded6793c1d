'use strict';

const MIN_LENGTH = 2;
const MAX_LENGTH = 12;
const ALLOWED = /^[\p{L}\p{Nd}_\-\u00B7]$/u;
const LETTER_OR_DIGIT = /^[\p{L}\p{Nd}]$/u;

// Profile display names: 2-12 characters (after NFC) of letters of any script (Traditional
// Chinese included), decimal digits, "_", "-" and "·"; they start and end with a letter or
// digit. Uniqueness ignores case and width ("Ａ" equals "a").
function checkProfileName(raw) {
  if (typeof raw !== 'string') return { ok: false, reason: 'no name given' };
  const name = raw.normalize('NFC');
  const chars = [...name];
  if (chars.length < MIN_LENGTH) return { ok: false, reason: `a name has at least ${MIN_LENGTH} characters` };
  if (chars.length > MAX_LENGTH) return { ok: false, reason: `a name has at most ${MAX_LENGTH} characters` };
  const bad = chars.find((c) => !ALLOWED.test(c));
  if (bad !== undefined) return { ok: false, reason: `the character U+${bad.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')} is not allowed in a name` };
  if (!LETTER_OR_DIGIT.test(chars[0]) || !LETTER_OR_DIGIT.test(chars[chars.length - 1])) {
    return { ok: false, reason: 'a name starts and ends with a letter or digit' };
  }
  return { ok: true, name, key: name.normalize('NFKC').toLowerCase() };
}

module.exports = { checkProfileName, MIN_LENGTH, MAX_LENGTH };
