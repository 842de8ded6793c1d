'use strict';
const { parseForm, HttpError } = require('./form');
const { inspectSave, SaveError } = require('../saves');

// The fields of an upload's form body and, when its save field is there once, what checking
// that save gave: { save } or { error: { status, message } }. Plain data, so a worker thread
// can hand it back. A fault of the form itself throws HttpError as parseForm does.
function readSaveForm(body, { maxFields, saveField, maxSaveBytes }) {
  const fields = parseForm(body, maxFields);
  const text = fields[saveField];
  if (typeof text !== 'string') return { fields, checked: null };
  try {
    return { fields, checked: { save: inspectSave(text, maxSaveBytes, saveField) } };
  } catch (e) {
    if (e instanceof SaveError) return { fields, checked: { error: { status: e.status, message: e.message } } };
    throw e;
  }
}

module.exports = { readSaveForm, HttpError };
