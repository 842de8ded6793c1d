'use strict';
const { isAscii } = require('node:buffer');

class HttpError extends Error {
  constructor(status, message, { close = false } = {}) {
    super(message);
    this.status = status;
    // The rest of the request was not read, so the connection cannot carry another one.
    this.close = close;
  }
}

const FORM_TYPE = /^application\/x-www-form-urlencoded\s*(;|$)/i;
const CHARSET = /;\s*charset\s*=\s*"?([^";\s]*)"?/i;
const utf8 = new TextDecoder('utf-8', { fatal: true });

// The body must be what the game sends: an uncompressed UTF-8 form.
function checkHeaders(req) {
  const type = req.headers['content-type'] || '';
  if (!FORM_TYPE.test(type)) throw new HttpError(415, 'the body must be application/x-www-form-urlencoded');
  const charset = CHARSET.exec(type);
  if (charset && charset[1].toLowerCase() !== 'utf-8') {
    throw new HttpError(415, `the body must be UTF-8; charset "${charset[1]}" is not accepted`);
  }
  const encoding = (req.headers['content-encoding'] || 'identity').trim().toLowerCase();
  if (encoding !== 'identity') throw new HttpError(415, `the body must not be compressed; content-encoding "${encoding}" is not accepted`);
}

function readBody(req, maxBytes) {
  const declared = Number(req.headers['content-length']);
  if (declared > maxBytes) return Promise.reject(new HttpError(413, `the request body is larger than ${maxBytes} bytes`, { close: true }));
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    const onData = (chunk) => {
      size += chunk.length;
      if (size > maxBytes) {
        req.off('data', onData);
        req.pause();
        reject(new HttpError(413, `the request body is larger than ${maxBytes} bytes`, { close: true }));
        return;
      }
      chunks.push(chunk);
    };
    req.on('data', onData);
    req.once('end', () => resolve(chunks.length === 1 ? chunks[0] : Buffer.concat(chunks, size)));
    req.once('error', (e) => reject(new HttpError(400, `the request body could not be read: ${e.message}`)));
  });
}

function decode(text, what) {
  if (text.indexOf('%') < 0 && text.indexOf('+') < 0) return text;
  try {
    return decodeURIComponent(text.indexOf('+') < 0 ? text : text.replace(/\+/g, ' '));
  } catch {
    throw new HttpError(400, `${what} is not valid percent-encoded UTF-8`);
  }
}

// The fields of a form body: name -> text, or a list when a name is given more than once.
function parseForm(body, maxFields) {
  let text;
  if (isAscii(body)) text = body.toString('latin1');
  else {
    try {
      text = utf8.decode(body);
    } catch {
      throw new HttpError(400, 'the request body is not valid UTF-8');
    }
  }
  const fields = Object.create(null);
  let count = 0;
  for (const part of text.split('&')) {
    if (part === '') continue;
    if (++count > maxFields) throw new HttpError(413, `the form has more than ${maxFields} fields`);
    const eq = part.indexOf('=');
    const name = decode(eq < 0 ? part : part.slice(0, eq), 'a form field name');
    const value = eq < 0 ? '' : decode(part.slice(eq + 1), `form field "${name.slice(0, 40)}"`);
    const had = fields[name];
    if (had === undefined) fields[name] = value;
    else if (typeof had === 'string') fields[name] = [had, value];
    else had.push(value);
  }
  return fields;
}

// Checks the headers, reads the body and returns its fields (see parseForm).
async function readForm(req, { maxBytes, maxFields }) {
  checkHeaders(req);
  return parseForm(await readBody(req, maxBytes), maxFields);
}

module.exports = { readForm, checkHeaders, readBody, parseForm, HttpError };
