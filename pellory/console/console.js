// The console of the service, built on the client library like any page:
// the display, the devices and their events, the published methods, and
// every frame in both directions.
import {connect, PICTURE_COMPARE} from '/client/pellory-client.js';

const kMaxFrames = 1000;               // frames kept for the Messages panel
const kMaxTextBytes = 4 * 1024 * 1024; // ... their texts whole up to this many characters
const kKeptHead = 2048;                // ... then only this many of each
const kSmallFrame = 8 * 1024;          // a frame up to this size keeps its parsed value
const kMaxRows = 150;                  // message rows in the page at once
const kRowsPerUpdate = 40;             // rows added at most per update; older ones are skipped
const kRowText = 180;                  // characters of a frame shown in its row
const kMaxEventRows = 40;              // rows of the event table
const kPrettyStringLimit = 400;        // longer strings are shortened when pretty-printed
const kSvgNs = 'http://www.w3.org/2000/svg';

const $ = (selector) => document.querySelector(selector);

function element(tag, attributes, ...children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (name === 'class') made.className = value;
    else made.setAttribute(name, value);
  }
  for (const child of children) {
    if (child !== null && child !== undefined) made.append(child);
  }
  return made;
}

function svg(tag, attributes) {
  const made = document.createElementNS(kSvgNs, tag);
  for (const [name, value] of Object.entries(attributes || {})) made.setAttribute(name, value);
  return made;
}

const two = (n) => (n < 10 ? '0' : '') + n;

function clock(time) {
  const date = new Date(time);
  const ms = date.getMilliseconds();
  return two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds()) + '.' +
      (ms < 10 ? '00' : ms < 100 ? '0' : '') + ms;
}

function bytesText(count) {
  if (count < 10000) return Math.round(count) + ' B';
  if (count < 10 * 1024 * 1024) return (count / 1024).toFixed(1) + ' KiB';
  return (count / 1024 / 1024).toFixed(1) + ' MiB';
}

/// Every view changes at one cadence: work asked for is done together in one
/// animation frame, at most every kViewInterval ms, however fast the cameras
/// send. A person reads no faster, and the browser draws once for all.
const kViewInterval = 250;
const pendingViews = new Set();
let viewsScheduled = false;

function flushViews() {
  viewsScheduled = false;
  const works = [...pendingViews];
  pendingViews.clear();
  for (const work of works) work();
}

function later(work) {
  return () => {
    pendingViews.add(work);
    if (viewsScheduled) return;
    viewsScheduled = true;
    setTimeout(() => requestAnimationFrame(flushViews), kViewInterval);
  };
}

// --- the connection ----------------------------------------------------------------

let client = null;

function showState({state, code, delay, error}) {
  const badge = $('#connection');
  const shown = state === 'open' ? 'connected' : state === 'reconnecting' ? 'disconnected' : state;
  badge.className = 'state ' + shown;
  badge.dataset.state = shown;
  let detail = '';
  if (state === 'reconnecting') {
    if (code === 1008) window.consoleStats.closed1008 = (window.consoleStats.closed1008 || 0) + 1;
    detail = (code ? 'closed with ' + code + (code === 1008 ? ' (fell behind)' : '') + '; ' : '') +
        'retrying in ' + Math.round(delay / 1000) + ' s';
  } else if (state === 'closed' && error) {
    detail = error.message;
  }
  badge.textContent = detail ? shown + ' \u2014 ' + detail : shown;
  if (client && client.url) $('#endpoint').textContent = client.url;
}

async function start() {
  const port = Number(location.port) || (location.protocol === 'https:' ? 443 : 80);
  for (;;) {
    try {
      client = await connect({host: location.hostname, firstPort: port, ports: 1});
      break;
    } catch (error) {
      showState({state: 'closed', error});
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
  }
  client.on('state', (change) => {
    showState(change);
    if (change.state === 'open') loadEverything();
  });
  client.on('frame', recordFrame);
  client.on('event', showEvent);
  client.on('error', showDroppedEvent);
  client.on('displayChanged', drawDisplay);
  client.on('selectedView', (params) => {
    $('#display-status').dataset.selectedView = JSON.stringify(params);
  });
  client.on('subscriptions', () => refreshAttachments());
  showState({state: 'open'});
  loadEverything();
}

/// Every call of the console: a failure is shown where the call was made.
async function call(method, params) {
  try {
    return {result: await client.call(method, params)};
  } catch (error) {
    return {error};
  }
}

async function loadEverything() {
  const [methods, devices, display] = await Promise.all(
      [call('host.methods'), call('host.devices'), call('host.display')]);
  showMethods(methods);
  showDevices(devices);
  if (display.result) drawDisplay(display.result);
  splits.reset();
  refreshAttachments();
}

// --- the display --------------------------------------------------------------------

function colour(values, fallback) {
  if (!Array.isArray(values) || values.length < 3) return fallback;
  const [r, g, b] = values.map((v) => Math.max(0, Math.min(255, Math.round(Number(v) || 0))));
  return 'rgb(' + r + ',' + g + ',' + b + ')';
}

function box(rect, attributes) {
  return svg('rect', Object.assign({x: rect.x, y: rect.y, width: Math.max(0, rect.w),
                                    height: Math.max(0, rect.h)}, attributes));
}

let lastDisplay = null;
let liveRound = 0;

/**
 * A node's live picture: the camera channel the host shows there, with the
 * camera's name, in the place of the node's picture. refreshLiveTiles
 * renews it while the display shows it.
 */
function liveTile(rect, camera) {
  const tile = svg('foreignObject', {x: rect.x, y: rect.y, width: Math.max(0, rect.w),
                                     height: Math.max(0, rect.h), class: 'live-tile'});
  const source = `/cameras/${Number(camera.deviceId)}/${Number(camera.channel)}/live.jpg`;
  const picture = element('img', {class: 'live-picture', alt: String(camera.name),
                                  'data-source': source, src: source + '?n=' + liveRound});
  const name = element('div', {class: 'live-name'}, `${camera.name} \u00b7 ch ${camera.channel}`);
  name.style.fontSize = Math.max(6, Math.min(rect.h / 12, 16)).toFixed(1) + 'px';
  tile.append(element('div', {class: 'live-frame'}, picture, name));
  return tile;
}

/// Renews the live pictures a few times a second while the page is shown
/// and connected; a picture still loading finishes first.
function refreshLiveTiles() {
  if (document.hidden || $('#connection').dataset.state !== 'connected') return;
  liveRound += 1;
  for (const picture of document.querySelectorAll('#display img.live-picture')) {
    if (picture.complete) picture.src = picture.dataset.source + '?n=' + liveRound;
  }
}

/**
 * Draws the display as host.display answers it: the area, every view where
 * the module placed it, each node with a label sized to fit it, the
 * selection frame. Everything the display shows is drawn here.
 */
function drawDisplay(picture) {
  if (!picture || typeof picture !== 'object') return;
  lastDisplay = picture;
  const area = picture.area && picture.area.w > 0 ? picture.area : picture.hostArea;
  const width = area && area.w > 0 ? area.w : 800;
  const height = area && area.h > 0 ? area.h : 600;
  const x0 = area ? area.x : 0;
  const y0 = area ? area.y : 0;
  const nodes = Array.isArray(picture.nodes) ? picture.nodes : [];
  const drawing = svg('svg', {viewBox: [x0, y0, width, height].join(' '), id: 'display-drawing',
                              'data-node-count': nodes.length,
                              preserveAspectRatio: 'xMidYMid meet'});
  const defs = svg('defs');
  const pattern = svg('pattern', {id: 'picture-pattern', width: 24, height: 24,
                                  patternUnits: 'userSpaceOnUse'});
  pattern.append(svg('rect', {width: 24, height: 24, fill: '#101820'}));
  pattern.append(svg('path', {d: 'M0 24 L24 0', stroke: '#1f2f3f', 'stroke-width': 6}));
  defs.append(pattern);
  drawing.append(defs);
  drawing.append(svg('rect', {x: x0, y: y0, width, height, fill: '#303030'}));
  if (picture.background) {
    drawing.append(box(picture.background, {fill: colour(picture.background.color, '#7f7f7f'),
                                            class: 'background'}));
  }
  const cameras = new Map(nodes.map((node) => [node.index, node.camera]));
  for (const view of picture.views || []) {
    const group = svg('g', {class: 'view', 'data-view-id': view.id});
    const camera = view.nodeIndex >= 0 ? cameras.get(view.nodeIndex) : null;
    for (const part of view.elements || []) {
      if (part.shown === false) continue;
      if (part.class === 'FilledRegShape') {
        group.append(box(part, {fill: colour(part.color, '#040404')}));
      } else if (part.class === 'ImageShape' && camera) {
        group.append(liveTile(part, camera));
      } else if (part.class === 'ImageShape') {
        // The node's background picture: the file lives with the host, so
        // the console draws where it goes.
        group.append(box(part, {fill: 'url(#picture-pattern)', class: 'node-picture'}));
      }
    }
    drawing.append(group);
  }
  // Labels scale with the display: a quarter of a 4 x 4 node's height at most.
  const scale = width / Math.max(1, $('#display').clientWidth || width);
  for (const node of nodes) {
    const size = Math.max(8, Math.min(node.h / 5, node.w / 9, 16 * scale));
    const label = svg('text', {x: node.x + size * 0.6, y: node.y + size * 1.3, class: 'node-label',
                               'font-size': size.toFixed(1)});
    label.textContent = String(node.index);
    const notes = [];
    if (node.index === picture.selectedNode) notes.push('selected');
    if (node.index === picture.enlargedNode) notes.push('enlarged');
    if (node.w > size * 9) notes.unshift('view ' + node.viewId);
    if (notes.length) {
      const more = svg('tspan', {class: 'node-note', dx: size * 0.5, 'font-size': (size * 0.75).toFixed(1)});
      more.textContent = notes.join(' \u00b7 ');
      label.append(more);
    }
    drawing.append(label);
    drawing.append(box(node, {class: 'node-hit', 'data-node-index': node.index,
                              'data-view-id': node.viewId}));
  }
  if (picture.selectionFrame) {
    const f = picture.selectionFrame;
    drawing.append(box(f, {id: 'selection-frame', fill: 'none',
                           stroke: colour(f.color, '#00ff00'), 'stroke-width': 3,
                           'pointer-events': 'none', 'data-x': f.x, 'data-y': f.y,
                           'data-w': f.w, 'data-h': f.h}));
  }
  if (!nodes.length) {
    const empty = svg('text', {x: x0 + 20, y: y0 + 40, class: 'empty'});
    empty.textContent = 'no node shown';
    drawing.append(empty);
  }
  const holder = $('#display');
  holder.replaceChildren(drawing);
  holder.classList.toggle('fullscreen', !!picture.fullscreen);
  holder.dataset.fullscreen = picture.fullscreen ? 'true' : 'false';
  holder.dataset.selectedNode = picture.selectedNode;
  holder.dataset.enlargedNode = picture.enlargedNode;
  const status = [nodes.length + ' node(s) shown',
                  'selected: ' + (picture.selectedNode >= 0 ? picture.selectedNode : 'none')];
  if (picture.enlargedNode >= 0) status.push('node ' + picture.enlargedNode + ' fills the display');
  if (picture.fullscreen) status.push('fullscreen');
  $('#display-status').textContent = status.join(' \u00b7 ');
  splits.learnShown(nodes.length, picture.enlargedNode >= 0 || picture.fullscreen);
}

/**
 * What the console knows of how many nodes the display built, from the
 * display's own answers: at least as many as it ever showed; fewer than a
 * split it answered without showing ("SetSplitNum" answers true and changes
 * nothing when the split asks for more nodes than there are) or refused
 * ("SetSplitRowAndCol" answers false).
 */
const splits = {
  atLeast: 0,
  fewerThan: Infinity,
  reset() {
    this.atLeast = 0;
    this.fewerThan = Infinity;
    this.update();
  },
  learnShown(count, oneEnlarged) {
    if (!oneEnlarged && count > this.atLeast) this.atLeast = count;
    this.update();
  },
  learnRefused(count) {
    this.fewerThan = Math.min(this.fewerThan, count);
    this.update();
  },
  update() {
    for (const button of document.querySelectorAll('[data-split]')) {
      const n = Number(button.dataset.split);
      const cannot = n >= this.fewerThan;
      button.disabled = cannot;
      button.title = cannot ? `the display has fewer than ${this.fewerThan} nodes` : '';
    }
    const form = $('#split-grid');
    const max = this.fewerThan === Infinity ? '' : String(this.fewerThan - 1);
    form.dataset.maxNodes = max;
  },
  known() {
    return this.fewerThan === Infinity ? `at least ${this.atLeast}`
        : this.fewerThan - 1 === this.atLeast ? String(this.atLeast)
        : `${this.atLeast} to ${this.fewerThan - 1}`;
  },
};

function answerSplit(text, refused) {
  const answer = $('#split-answer');
  answer.textContent = text;
  answer.classList.toggle('refused', !!refused);
}

async function setSplitNum(num) {
  const reply = await call('SetSplitNum', {num});
  if (reply.error) return answerSplit(`SetSplitNum ${num}: ${reply.error.message}`, true);
  const display = await call('host.display');
  const shown = display.result && Array.isArray(display.result.nodes) ? display.result.nodes.length : 0;
  if (display.result) drawDisplay(display.result);
  if (shown !== num && !(display.result && display.result.enlargedNode >= 0)) {
    splits.learnRefused(num);
    answerSplit(`Split ${num} cannot be shown: the display has ${splits.known()} nodes. ` +
                `"SetSplitNum" answered ${JSON.stringify(reply.result)} but changed nothing ` +
                '(it answers true also for a split larger than its nodes).', true);
  } else {
    answerSplit(`SetSplitNum ${num}: ${JSON.stringify(reply.result)}`);
  }
}

async function setSplitRowAndCol(row, col) {
  const reply = await call('SetSplitRowAndCol', {row, col});
  if (reply.error) return answerSplit(`SetSplitRowAndCol: ${reply.error.message}`, true);
  if (reply.result === false) {
    if (row > 0 && col > 0) splits.learnRefused(row * col);
    answerSplit(`${row} \u00d7 ${col} cannot be shown: "SetSplitRowAndCol" answered false, ` +
                `which means ${row * col} nodes are more than the display built ` +
                `(it has ${splits.known()}) or the numbers are negative.`, true);
  } else {
    answerSplit(`SetSplitRowAndCol ${row} \u00d7 ${col}: ${JSON.stringify(reply.result)}`);
  }
}

// --- methods -------------------------------------------------------------------------

function templateOf(method) {
  let template = method.template;
  if (typeof template === 'string') {
    try {
      template = template.trim() ? JSON.parse(template) : {};
    } catch (e) {
      template = {};
    }
  }
  if (!template || typeof template !== 'object' || Array.isArray(template)) template = {};
  for (const name of method.params || []) {
    if (!(name in template)) template[name] = '';
  }
  return template;
}

function showMethods(reply) {
  const holder = $('#methods');
  holder.replaceChildren();
  if (!Array.isArray(reply.result)) {
    holder.append(element('p', {class: 'hint'}, 'host.methods: ' + (reply.error ? reply.error.message : 'no list')));
    return;
  }
  for (const method of reply.result) {
    const template = templateOf(method);
    const form = element('form', {'data-method': method.name});
    for (const [name, value] of Object.entries(template)) {
      const numeric = typeof value === 'number';
      form.append(element('label', {}, name + ' ',
                          element('input', {name, type: numeric ? 'number' : 'text',
                                            value: String(value), 'data-numeric': numeric})));
    }
    const exchange = element('div', {class: 'exchange'});
    form.append(element('button', {type: 'submit', class: 'primary'}, 'Call'));
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      const params = {};
      for (const input of form.querySelectorAll('input')) {
        params[input.name] = input.dataset.numeric === 'true' ? Number(input.value) : input.value;
      }
      exchange.replaceChildren(element('pre', {class: 'request'},
                                       JSON.stringify({method: method.name, params}, null, 2)));
      const reply = await call(method.name, params);
      const shown = reply.error ? {error: {code: reply.error.code, message: reply.error.serviceMessage ?? reply.error.message}}
                                : {result: reply.result};
      exchange.append(element('pre', {class: 'reply'}, JSON.stringify(shown, null, 2)));
      if (method.name === 'SubscribeEvent' || method.name === 'UnSubscribeEvent') refreshAttachments();
    });
    holder.append(element('details', {}, element('summary', {}, method.name), form, exchange));
  }
}

// --- devices and subscriptions ------------------------------------------------------------

let attachments = [];  // what host.attachments last answered
const chosenEvent = new Map();  // channel -> the event name chosen on its row, kept over reloads

function showDevices(reply) {
  const holder = $('#devices');
  holder.replaceChildren();
  if (!Array.isArray(reply.result)) {
    holder.append(element('p', {class: 'hint'}, 'host.devices: ' + (reply.error ? reply.error.message : 'no list')));
    return;
  }
  const table = element('table', {}, element('tr', {}, element('th', {}, 'Device'),
                                              element('th', {}, 'Channel'), element('th', {}, 'Event'),
                                              element('th', {}, ''), element('th', {}, 'Attached')));
  for (const device of reply.result) {
    const events = (Array.isArray(device.events) ? device.events : []).map(String);
    if (!events.includes('All')) events.push('All');
    for (const channelEntry of device.channels || []) {
      const channel = typeof channelEntry === 'object' ? channelEntry.channel ?? channelEntry.id
                                                       : channelEntry;
      const choice = element('select', {'aria-label': 'event name'});
      for (const name of events) choice.append(element('option', {value: name}, name));
      if (chosenEvent.has(channel) && events.includes(chosenEvent.get(channel))) {
        choice.value = chosenEvent.get(channel);
      }
      choice.addEventListener('change', () => chosenEvent.set(channel, choice.value));
      const subscribe = element('button', {type: 'button', class: 'subscribe', 'data-channel': channel},
                                'Subscribe');
      const unsubscribe = element('button', {type: 'button', class: 'unsubscribe',
                                             'data-channel': channel}, 'Unsubscribe');
      subscribe.addEventListener('click', async () => {
        try {
          await client.subscribe(channel, choice.value);
        } catch (error) {
          $('#attachments').textContent = 'SubscribeEvent: ' + error.message;
        }
        refreshAttachments();
      });
      unsubscribe.addEventListener('click', async () => {
        try {
          await client.unsubscribe(channel, choice.value);
        } catch (error) {
          $('#attachments').textContent = 'UnSubscribeEvent: ' + error.message;
        }
        refreshAttachments();
      });
      table.append(element('tr', {'data-device': device.deviceId, 'data-channel': channel},
                           element('td', {}, (device.name || '') + ' ',
                                   element('code', {}, String(device.deviceId))),
                           element('td', {}, String(channel)), element('td', {}, choice),
                           element('td', {}, subscribe, ' ', unsubscribe),
                           element('td', {class: 'attached'})));
    }
  }
  holder.append(table);
  showAttachments();
}

/// Asks the service which attachments this connection has: the page shows
/// what the host holds, never what it clicked.
async function refreshAttachments() {
  const reply = await call('host.attachments');
  const status = $('#attachments');
  if (reply.error) {
    attachments = null;
    status.textContent = 'The service cannot say which attachments this page has: ' + reply.error.message;
    status.dataset.state = 'unknown';
  } else {
    attachments = Array.isArray(reply.result) ? reply.result : [];
    status.textContent = attachments.length
        ? 'The host holds ' + attachments.length + ' attachment(s) for this page.'
        : 'The host holds no attachment for this page.';
    status.dataset.state = 'known';
  }
  showAttachments();
}

function showAttachments() {
  for (const row of document.querySelectorAll('#devices tr[data-channel]')) {
    const cell = row.querySelector('.attached');
    const channel = Number(row.dataset.channel);
    if (!attachments) {
      cell.textContent = '?';
      cell.className = 'attached unknown';
      continue;
    }
    const mine = attachments.filter((a) => a.channel === channel || a.channel === -1)
        .map((a) => a.event);
    cell.textContent = mine.length ? mine.join(', ') : '';
    cell.className = mine.length ? 'attached subscribed' : 'attached';
  }
}

// --- events -------------------------------------------------------------------------------

const latest = new Map();  // "device|channel|kind" -> its card; only the newest event is drawn
const eventRows = [];      // rows waiting to be added to the table
const rates = {events: 0, frames: 0, bytes: 0, dropped: 0, since: performance.now(), closed1008: 0};

function checkMark(checks) {
  const all = checks.flatMap((c) => [c.crc32, c.length]);
  if (all.includes('failed')) return {text: '\u2717', title: 'a stated CRC-32 or length does not match', state: 'failed'};
  if (checks.length && checks.every((c) => c.crc32 === 'ok')) {
    return {text: '\u2713', title: 'CRC-32 and length as stated', state: 'ok'};
  }
  if (all.includes('ok')) return {text: '\u2713', title: 'length as stated (no CRC-32 stated)', state: 'ok'};
  return {text: '\u2013', title: 'the event states no CRC-32 or length', state: 'none'};
}

function showEvent(event) {
  rates.events += 1;
  window.consoleStats.events = (window.consoleStats.events || 0) + 1;
  const compare = event.code === PICTURE_COMPARE;
  const key = [event.deviceId, event.channel, compare ? 'compare' : 'data'].join('|');
  let card = latest.get(key);
  if (!card) {
    card = {pictureRow: element('div', {class: 'pictures'}), caption: element('figcaption'),
            canvases: [], pending: null, decoding: false, decoded: null};
    card.element = element('figure', {class: compare ? 'card compare' : 'card', 'data-key': key},
                           card.pictureRow, card.caption);
    latest.set(key, card);
    $('#latest').append(card.element);
  }
  card.pending = event;
  drawLatestSoon();
  eventRows.push(event);
  addEventRowsSoon();
}

function showDroppedEvent(error) {
  rates.dropped += 1;
  const event = error.event;
  eventRows.push({dropped: error.message, ...(event || {}), checks: (event && event.checks) || []});
  addEventRowsSoon();
}

/// At a view update each card decodes the newest event it was given (one
/// at a time; the events that came meanwhile are skipped) and shows it at
/// the next: decoding every picture of two cameras at their highest rate
/// would take more than the page has.
async function decodeCard(card) {
  if (card.decoding || !card.pending) return;
  const event = card.pending;
  card.pending = null;
  card.decoding = true;
  const pictures = event.code === PICTURE_COMPARE ? event.pictures : event.data ? [event.data] : [];
  const bitmaps = [];
  for (const bytes of pictures) {
    try {
      bitmaps.push(await createImageBitmap(new Blob([bytes])));
    } catch (e) {
      bitmaps.push(null);  // bytes that are no picture the browser knows
    }
  }
  if (card.decoded) card.decoded.bitmaps.forEach((b) => b && b.close());
  card.decoded = {event, pictures, bitmaps};
  card.decoding = false;
  drawLatestSoon();
}

const drawLatestSoon = later(() => {
  for (const card of latest.values()) {
    if (card.decoded) drawCard(card);
    if (card.pending) decodeCard(card);
  }
});

function drawCard(card) {
  const {event, pictures, bitmaps} = card.decoded;
  card.decoded = null;
  while (card.canvases.length < bitmaps.length) {
    const canvas = element('canvas', {class: 'picture'});
    card.canvases.push(canvas);
    card.pictureRow.append(canvas);
  }
  card.canvases.forEach((canvas, i) => {
    const bitmap = bitmaps[i];
    canvas.hidden = i >= bitmaps.length;
    if (canvas.hidden) return;
    if (!bitmap) {
      canvas.dataset.undecodable = String(pictures[i].length);
      return;
    }
    if (canvas.width !== bitmap.width) canvas.width = bitmap.width;
    if (canvas.height !== bitmap.height) canvas.height = bitmap.height;
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    bitmap.close();
    canvas.dataset.width = canvas.width;
  });
  const mark = checkMark(event.checks);
  card.caption.replaceChildren(
      element('b', {}, event.code || '(no code)'),
      ` device ${event.deviceId ?? '?'} \u00b7 channel ${event.channel ?? '?'}`,
      element('br'),
      `Time ${event.time ?? '\u2013'} \u00b7 Index ${event.index ?? '\u2013'} \u00b7 `,
      pictures.map((p) => bytesText(p.length)).join(' + ') || 'no data',
      ' ',
      element('span', {class: 'check ' + mark.state, title: mark.title}, mark.text));
  if (event.code === PICTURE_COMPARE) {
    card.caption.append(element('br'), `Similarity ${event.similarity ?? '\u2013'}`);
  }
  card.element.dataset.index = event.index ?? '';
}

const addEventRowsSoon = later(() => {
  const body = $('#events tbody');
  const fresh = eventRows.splice(0, eventRows.length).slice(-kMaxEventRows);
  const fragment = document.createDocumentFragment();
  for (const event of fresh.reverse()) {
    const mark = event.dropped ? {text: '\u2717', title: event.dropped, state: 'failed'}
                               : checkMark(event.checks || []);
    const sizes = event.code === PICTURE_COMPARE ? (event.pictures || []).map((p) => bytesText(p.length)).join(' + ')
        : event.data ? bytesText(event.data.length) : '\u2013';
    const row = element('tr', {class: event.dropped ? 'dropped' : ''},
                        element('td', {}, String(event.time ?? clock(event.receivedAt || Date.now()))),
                        element('td', {}, String(event.index ?? '\u2013')),
                        element('td', {}, event.dropped ? `${event.code || '?'} (dropped)` : event.code),
                        element('td', {}, `${event.deviceId ?? '?'}/${event.channel ?? '?'}`),
                        element('td', {}, sizes),
                        element('td', {class: 'check ' + mark.state, title: mark.title}, mark.text));
    if (event.dropped) row.title = event.dropped;
    fragment.append(row);
  }
  body.prepend(fragment);
  while (body.rows.length > kMaxEventRows) body.lastElementChild.remove();
  $('#event-count').textContent = `${window.consoleStats.events || 0} shown, ${rates.dropped} dropped`;
});

// --- messages -------------------------------------------------------------------------------

// The Messages panel keeps a record of each frame: its text whole while
// kMaxTextBytes of texts are kept, then only its first kKeptHead characters.
// Holding every frame's text (and its parsed value) for long made the
// browser collect garbage more than it did anything else.
const frames = [];        // records of the newest kMaxFrames frames, oldest first
let keptBytes = 0;        // characters of the whole texts kept
let trimmedUpTo = 0;      // frames before this index keep only their head
let unseen = [];          // records not yet in the list
let paused = false;

function recordFrame(frame) {
  rates.frames += 1;
  rates.bytes += frame.text.length;
  const small = frame.text.length <= kSmallFrame;
  const record = {
    direction: frame.direction,
    time: frame.time,
    size: frame.size,
    id: frame.id,
    method: frame.method,
    roundTripMs: frame.roundTripMs,
    late: frame.late,
    binary: frame.binary,
    text: frame.text,
    trimmed: false,
    message: small ? frame.message : undefined,
    summary: summary(frame),
  };
  frames.push(record);
  keptBytes += record.text.length;
  while (frames.length > kMaxFrames) {
    const gone = frames.shift();
    if (!gone.trimmed) keptBytes -= gone.text.length;
    trimmedUpTo = Math.max(0, trimmedUpTo - 1);
  }
  while (keptBytes > kMaxTextBytes && trimmedUpTo < frames.length - 1) {
    const old = frames[trimmedUpTo++];
    if (old.trimmed || old.text.length <= kKeptHead) continue;
    keptBytes -= old.text.length;
    old.text = JSON.parse(JSON.stringify(old.text.slice(0, kKeptHead)));  // a copy, not a slice of the whole
    old.trimmed = true;
  }
  if (paused) return;
  unseen.push(record);
  if (unseen.length > 2 * kRowsPerUpdate) unseen = unseen.slice(-kRowsPerUpdate);
  addMessageRowsSoon();
}

function filterText() {
  return $('#message-filter').value.trim().toLowerCase();
}

/// A frame matches the filter by its text or its method; a reply carries its
/// request's method, so a call's reply stays with its request.
function matches(frame, filter) {
  if (!filter) return true;
  if (frame.method && frame.method.toLowerCase().includes(filter)) return true;
  const message = frame.message;
  if (message && typeof message.event === 'string' && message.event.toLowerCase().includes(filter)) return true;
  return frame.text.slice(0, 4096).toLowerCase().includes(filter);
}

function summary(frame) {
  const message = frame.message;
  if (frame.direction === 'out') return `#${frame.id} ${frame.method}`;
  if (frame.id !== undefined) {
    const outcome = message && 'error' in message ? 'error' : 'reply';
    return `#${frame.id} ${outcome} to ${frame.method || '?'}` +
        (frame.roundTripMs !== undefined ? ` \u00b7 ${frame.roundTripMs} ms` : '') + (frame.late ? ' \u00b7 late' : '');
  }
  if (message && message.event === 'SnapManagerEvent') {
    const fields = (message.params && message.params.params) || {};
    return typeof fields.event === 'string' ? 'SnapManagerEvent \u00b7 event'
        : 'bufferLengtn' in fields ? 'SnapManagerEvent \u00b7 chunk ' + fields.bufferLengtn
        : 'SnapManagerEvent \u00b7 picture';
  }
  if (message && message.event) return message.event;
  return frame.binary ? 'binary frame' : 'text';
}

function messageRow(frame) {
  const item = element('li', {class: frame.direction + (frame.message && 'error' in frame.message ? ' error' : '')},
                       element('span', {class: 'dir'}, frame.direction === 'out' ? '\u2192' : '\u2190'),
                       element('span', {class: 'time'}, clock(frame.time)),
                       element('span', {class: 'size'}, bytesText(frame.size)),
                       element('span', {class: 'what'}, frame.summary),
                       element('span', {class: 'body'}, frame.text.length > kRowText
                           ? frame.text.slice(0, kRowText) + '\u2026' : frame.text));
  item.frame = frame;
  if (frame.id !== undefined && frame.id !== null) item.dataset.id = frame.id;
  item.hidden = !matches(frame, filterText());
  return item;
}

const addMessageRowsSoon = later(() => {
  const list = $('#messages');
  const fragment = document.createDocumentFragment();
  const newest = unseen.slice(-kRowsPerUpdate);
  for (let i = newest.length - 1; i >= 0; --i) fragment.append(messageRow(newest[i]));
  unseen = [];
  list.prepend(fragment);
  while (list.children.length > kMaxRows) list.lastElementChild.remove();
  $('#message-count').textContent = `${frames.length} kept, ${list.children.length} listed`;
});

function rerenderMessages() {
  unseen = frames.slice(-kRowsPerUpdate);
  $('#messages').replaceChildren();
  addMessageRowsSoon();
}

/// The frame's own text, or pretty-printed: nested JSON inside strings is
/// opened too, numbers keep their spelling ("800.0"), long strings are shortened.
function frameText(frame, pretty) {
  if (frame.trimmed) {
    return frame.text + `\u2026 (only the first ${kKeptHead} characters of ${frame.size} bytes are still kept)`;
  }
  if (!pretty) return frame.text;
  try {
    return prettyJson(frame.text, 0);
  } catch (e) {
    return frame.text;
  }
}

/// Pretty-prints JSON text from its tokens, so that every number stays as written.
function prettyJson(text, depth) {
  let at = 0;
  const space = () => { while (at < text.length && ' \t\r\n'.includes(text[at])) ++at; };
  const indent = (level) => '\n' + '  '.repeat(level);
  const value = (level) => {
    space();
    const c = text[at];
    if (c === '{' || c === '[') {
      const close = c === '{' ? '}' : ']';
      ++at;
      space();
      if (text[at] === close) { ++at; return c + close; }
      const parts = [];
      for (;;) {
        space();
        let part = '';
        if (c === '{') {
          const name = string();
          space();
          if (text[at++] !== ':') throw new Error('no colon');
          part = name + ': ';
        }
        part += value(level + 1);
        parts.push(part);
        space();
        const next = text[at++];
        if (next === close) break;
        if (next !== ',') throw new Error('no comma');
      }
      return c + indent(level + 1) + parts.join(',' + indent(level + 1)) + indent(level) + close;
    }
    if (c === '"') {
      const literal = string();
      const content = JSON.parse(literal);
      const trimmed = content.trim();
      if ((trimmed.startsWith('{') || trimmed.startsWith('[')) && depth < 4) {
        try {
          return '(JSON text) ' + prettyJson(content, depth + 1).split('\n').join(indent(level));
        } catch (e) {
          // not JSON after all: shown as the string it is
        }
      }
      return literal.length > kPrettyStringLimit
          ? literal.slice(0, kPrettyStringLimit) + `\u2026" (${content.length} characters)` : literal;
    }
    const start = at;
    while (at < text.length && !',}] \t\r\n'.includes(text[at])) ++at;
    if (start === at) throw new Error('no value');
    return text.slice(start, at);
  };
  const string = () => {
    const start = at;
    if (text[at] !== '"') throw new Error('no string');
    ++at;
    while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
    ++at;
    return text.slice(start, at);
  };
  const result = value(0);
  space();
  if (at !== text.length) throw new Error('trailing text');
  return result;
}

function toggleRow(item) {
  const open = !item.classList.contains('open');
  item.classList.toggle('open', open);
  const body = item.querySelector('.body');
  if (open) {
    body.textContent = frameText(item.frame, $('#pretty').checked);
  } else {
    const text = item.frame.text;
    body.textContent = text.length > kRowText ? text.slice(0, kRowText) + '\u2026' : text;
  }
  // The pair of a request or reply is marked.
  for (const other of document.querySelectorAll('#messages li.paired')) other.classList.remove('paired');
  if (open && item.dataset.id !== undefined) {
    for (const other of document.querySelectorAll(`#messages li[data-id="${CSS.escape(item.dataset.id)}"]`)) {
      if (other !== item) other.classList.add('paired');
    }
  }
}

// --- rates -------------------------------------------------------------------------------------

setInterval(() => {
  const now = performance.now();
  const seconds = (now - rates.since) / 1000;
  $('#rates').textContent = `${(rates.events / seconds).toFixed(1)} events/s \u00b7 ` +
      `${(rates.frames / seconds).toFixed(0)} frames/s \u00b7 ${bytesText(rates.bytes / seconds)}/s`;
  Object.assign(window.consoleStats, {eventsPerSecond: rates.events / seconds,
                                      framesPerSecond: rates.frames / seconds});
  rates.events = rates.frames = rates.bytes = 0;
  rates.since = now;
}, 2000);

// --- wiring -------------------------------------------------------------------------------------

setInterval(refreshLiveTiles, 250);
$('#reconnect').addEventListener('click', () => client && client.reconnectNow());
for (const button of document.querySelectorAll('[data-split]')) {
  button.addEventListener('click', () => setSplitNum(Number(button.dataset.split)));
}
$('#split-grid').addEventListener('submit', (e) => {
  e.preventDefault();
  const form = e.target;
  setSplitRowAndCol(Number(form.row.value), Number(form.col.value));
});
$('#fullscreen-on').addEventListener('click', () => call('SetFullscreen'));
$('#fullscreen-off').addEventListener('click', () => call('ExitFullscreen'));
// Input is taken on the holder, which outlives every redraw: the drawing is
// replaced after the first click of a double-click.
const nodeUnder = (e) => {
  const hit = e.target.closest && e.target.closest('[data-node-index]');
  return hit ? Number(hit.dataset.nodeIndex) : undefined;
};
const onNode = (input) => (e) => {
  const index = nodeUnder(e);
  if (index === undefined) return;
  e.preventDefault();
  call('host.input', {input, nodeIndex: index});
};
$('#display').addEventListener('click', onNode('click'));
$('#display').addEventListener('dblclick', onNode('doubleClick'));
$('#display').addEventListener('contextmenu', onNode('restore'));
$('#display').addEventListener('keydown', (e) => {
  if (e.key === 'Escape') call('host.input', {input: 'leaveFullscreen'});
});
new ResizeObserver(later(() => lastDisplay && drawDisplay(lastDisplay))).observe($('#display'));
$('#messages').addEventListener('click', (e) => {
  const item = e.target.closest('li');
  if (item && !window.getSelection().toString()) toggleRow(item);
});
$('#message-filter').addEventListener('input', () => {
  const filter = filterText();
  for (const item of $('#messages').children) item.hidden = !matches(item.frame, filter);
});
$('#pretty').addEventListener('change', () => {
  for (const item of $('#messages').querySelectorAll('li.open')) {
    item.querySelector('.body').textContent = frameText(item.frame, $('#pretty').checked);
  }
});
$('#pause').addEventListener('click', () => {
  paused = !paused;
  $('#pause').textContent = paused ? 'Resume' : 'Pause';
  $('#pause').setAttribute('aria-pressed', String(paused));
  if (!paused) rerenderMessages();
});
$('#clear-messages').addEventListener('click', () => {
  frames.length = 0;
  keptBytes = 0;
  trimmedUpTo = 0;
  unseen = [];
  $('#messages').replaceChildren();
  $('#message-count').textContent = '';
});
$('#clear-events').addEventListener('click', () => {
  $('#events tbody').replaceChildren();
  $('#latest').replaceChildren();
  latest.clear();
});

// For tests and the curious: the connection and what the console holds.
window.consoleStats = {};
window.consoleState = {
  get client() { return client; },
  get display() { return lastDisplay; },
  get connected() { return !!client && client.state === 'open'; },
  get attachments() { return attachments; },
  get frames() { return frames; },
  prettyJson,
};
start();
