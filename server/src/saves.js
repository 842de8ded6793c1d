'use strict';
const { scanJson, lineColumn } = require('./jsonPosition');

class SaveError extends Error {
  constructor(message, status = 400) {
    super(message);
    this.status = status;
  }
}

const MAX_SAVE_INDEX = 999999;

// Save records write scalars as strings ("12", "True") but bare values are accepted too.
function readInt(v) {
  if (typeof v === 'number') return Number.isSafeInteger(v) ? v : null;
  if (typeof v === 'string' && /^-?\d{1,15}$/.test(v.trim())) return Number(v.trim());
  return null;
}

function readBool(v) {
  if (v === undefined || v === null || v === '' || v === false) return false;
  if (v === true) return true;
  if (typeof v === 'string') {
    const t = v.trim().toLowerCase();
    if (t === 'true') return true;
    if (t === 'false') return false;
  }
  return null;
}

const FILED_BY = new Set(['saveIndex', 'endless', 'time']);

// Checks a save text and reads the keys the server files it by: its slot, whether it is an
// endless save, and its play time. The text is checked as JSON without building the record.
function inspectSave(text, maxBytes, what = 'json') {
  if (typeof text !== 'string' || text.trim() === '') throw new SaveError(`${what} is empty`);
  const bytes = Buffer.byteLength(text, 'utf8');
  if (bytes > maxBytes) throw new SaveError(`${what} is ${bytes} bytes; a save may have at most ${maxBytes}`, 413);
  const { error, members } = scanJson(text, FILED_BY);
  if (error >= 0) {
    let reason = 'unexpected text';
    try {
      JSON.parse(text);
    } catch (e) {
      reason = e.message;
    }
    throw new SaveError(`${what} is not valid JSON (at ${lineColumn(text, error)}): ${reason}`);
  }
  if (!text.trimStart().startsWith('{')) throw new SaveError(`${what} is not a JSON object`);
  const member = (key) => {
    const span = members.get(key);
    return span ? JSON.parse(text.slice(span[0], span[1])) : undefined;
  };
  const saveIndex = readInt(member('saveIndex'));
  if (saveIndex === null || saveIndex < 0 || saveIndex > MAX_SAVE_INDEX) {
    throw new SaveError(`${what}.saveIndex must be a whole number from 0 to ${MAX_SAVE_INDEX}`);
  }
  const endless = readBool(member('endless'));
  if (endless === null) throw new SaveError(`${what}.endless must be "True" or "False"`);
  const time = readInt(member('time'));
  return { saveIndex, endless, time: time === null ? 0 : time, bytes };
}

module.exports = { inspectSave, SaveError, readInt, readBool, MAX_SAVE_INDEX };
