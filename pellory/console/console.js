// The console of the service: one web socket to /ws, requests
// {"id", "method", "params"}, replies {"id", "result"} or {"id", "error"},
// and the messages every client receives ("SnapManagerEvent",
// "SelectedView", "host.displayChanged"). Plain script, no dependencies.
'use strict';

(function () {
  const kMaxMessages = 400;     // kept in the message list
  const kMaxEvents = 40;        // kept in the event list, pictures included
  const kShortenAbove = 96;     // Base64 texts longer than this are shortened in views
  const kSvgNs = 'http://www.w3.org/2000/svg';

  const $ = (selector) => document.querySelector(selector);

  function element(tag, attributes, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (name === 'class') made.className = value;
      else if (name.startsWith('on')) made.addEventListener(name.slice(2), value);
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

  function clock() {
    return new Date().toLocaleTimeString([], {hour12: false}) + '.' +
        String(Date.now() % 1000).padStart(3, '0');
  }

  function parseJson(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return undefined;
    }
  }

  // --- Base64 shortening for the views ----------------------------------------

  const kBase64 = /^[A-Za-z0-9+/=\r\n]+$/;

  function shortened(value) {
    if (typeof value === 'string') {
      if (value.length > kShortenAbove && kBase64.test(value.slice(0, 4096))) {
        return value.slice(0, 32) + '\u2026 (' + value.length + ' Base64 characters)';
      }
      return value;
    }
    if (Array.isArray(value)) return value.map(shortened);
    if (value && typeof value === 'object') {
      const copy = {};
      for (const [name, member] of Object.entries(value)) copy[name] = shortened(member);
      return copy;
    }
    return value;
  }

  // --- the connection -------------------------------------------------------

  const connection = {
    socket: null,
    nextId: 1,
    pending: new Map(),  // id -> {method, resolve}
    retryDelay: 1000,
    retryTimer: null,
  };

  function setState(state, detail) {
    const badge = $('#connection');
    badge.className = 'state ' + state;
    badge.dataset.state = state;
    badge.textContent = detail ? state + ' \u2014 ' + detail : state;
  }

  function socketUrl() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    return scheme + '//' + location.host + '/ws';
  }

  function connect() {
    clearTimeout(connection.retryTimer);
    if (connection.socket) {
      connection.socket.onclose = null;
      connection.socket.close();
    }
    const url = socketUrl();
    $('#endpoint').textContent = url;
    setState('connecting');
    let socket;
    try {
      socket = new WebSocket(url);
    } catch (e) {
      scheduleReconnect(String(e));
      return;
    }
    connection.socket = socket;
    socket.onopen = () => {
      connection.retryDelay = 1000;
      setState('connected');
      loadEverything();
    };
    socket.onmessage = (frame) => receive(frame.data);
    socket.onclose = (closed) => {
      if (connection.socket !== socket) return;
      connection.socket = null;
      failPending('connection closed');
      scheduleReconnect('code ' + closed.code + (closed.reason ? ' ' + closed.reason : ''));
    };
  }

  function scheduleReconnect(why) {
    const delay = connection.retryDelay;
    connection.retryDelay = Math.min(delay * 2, 10000);
    setState('disconnected', why + '; retrying in ' + Math.round(delay / 1000) + ' s');
    connection.retryTimer = setTimeout(connect, delay);
  }

  function failPending(message) {
    for (const waiting of connection.pending.values()) waiting.resolve({error: {code: 0, message}});
    connection.pending.clear();
  }

  /// Sends one request; resolves with the reply object ({result} or {error}).
  function call(method, params) {
    return new Promise((resolve) => {
      const socket = connection.socket;
      if (!socket || socket.readyState !== WebSocket.OPEN) {
        resolve({error: {code: 0, message: 'not connected'}});
        return;
      }
      const id = connection.nextId++;
      const request = {id, method, params: params || {}};
      const text = JSON.stringify(request);
      connection.pending.set(id, {method, resolve});
      socket.send(text);
      logMessage('out', text, request);
    });
  }

  function receive(text) {
    const message = parseJson(text);
    logMessage('in', text, message);
    if (!message || typeof message !== 'object') return;
    if (message.id !== undefined && message.id !== null && connection.pending.has(message.id)) {
      const waiting = connection.pending.get(message.id);
      connection.pending.delete(message.id);
      waiting.resolve(message);
      return;
    }
    switch (message.event) {
      case 'host.displayChanged':
        drawDisplay(message.params);
        break;
      case 'SnapManagerEvent':
        receiveDeviceMessage(message.params);
        break;
      case 'SelectedView':
        $('#display-status').textContent = 'SelectedView: ' + JSON.stringify(message.params);
        break;
      default:
        break;
    }
  }

  async function loadEverything() {
    const [methods, devices, display] = await Promise.all(
        [call('host.methods'), call('host.devices'), call('host.display')]);
    showMethods(methods.result);
    showDevices(devices.result);
    if (display.result) drawDisplay(display.result);
  }

  // --- the display --------------------------------------------------------------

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

  function drawDisplay(picture) {
    if (!picture || typeof picture !== 'object') return;
    lastDisplay = picture;
    const area = picture.area && picture.area.w > 0 ? picture.area : picture.hostArea;
    const width = area && area.w > 0 ? area.w : 800;
    const height = area && area.h > 0 ? area.h : 600;
    const x0 = area ? area.x : 0;
    const y0 = area ? area.y : 0;
    const drawing = svg('svg', {viewBox: [x0, y0, width, height].join(' '), id: 'display-drawing',
                                'data-node-count': (picture.nodes || []).length});
    drawing.append(svg('rect', {x: x0, y: y0, width, height, fill: '#303030'}));
    if (picture.background) {
      drawing.append(box(picture.background, {fill: colour(picture.background.color, '#7f7f7f'),
                                              class: 'background'}));
    }
    for (const view of picture.views || []) {
      const group = svg('g', {class: 'view', 'data-view-id': view.id});
      for (const part of view.elements || []) {
        if (part.shown === false) continue;
        if (part.class === 'FilledRegShape') {
          group.append(box(part, {fill: colour(part.color, '#040404')}));
        } else if (part.class === 'ImageShape') {
          // The node's background picture: the file lives with the host,
          // so the console draws where it goes.
          group.append(box(part, {fill: 'url(#picture-pattern)', class: 'node-picture'}));
        }
      }
      drawing.append(group);
    }
    const defs = svg('defs');
    const pattern = svg('pattern', {id: 'picture-pattern', width: 24, height: 24,
                                    patternUnits: 'userSpaceOnUse'});
    pattern.append(svg('rect', {width: 24, height: 24, fill: '#101820'}));
    pattern.append(svg('path', {d: 'M0 24 L24 0', stroke: '#1f2f3f', 'stroke-width': 6}));
    defs.append(pattern);
    drawing.prepend(defs);

    for (const node of picture.nodes || []) {
      const label = svg('text', {x: node.x + 10, y: node.y + 22, class: 'node-label'});
      label.textContent = 'node ' + node.index + ' \u00b7 view ' + node.viewId +
          (node.index === picture.selectedNode ? ' \u00b7 selected' : '') +
          (node.index === picture.enlargedNode ? ' \u00b7 enlarged' : '');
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
    if (!(picture.nodes || []).length) {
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
    const status = [(picture.nodes || []).length + ' node(s) shown',
                    'selected: ' + (picture.selectedNode >= 0 ? picture.selectedNode : 'none')];
    if (picture.enlargedNode >= 0) status.push('node ' + picture.enlargedNode + ' fills the display');
    if (picture.fullscreen) status.push('fullscreen');
    $('#display-status').textContent = status.join(' \u00b7 ');
  }

  function sendInput(input, nodeIndex) {
    const params = {input};
    if (nodeIndex !== undefined) params.nodeIndex = nodeIndex;
    call('host.input', params);
  }

  // --- methods --------------------------------------------------------------------

  function templateOf(method) {
    let template = method.template;
    if (typeof template === 'string') template = template.trim() ? parseJson(template) : {};
    if (!template || typeof template !== 'object' || Array.isArray(template)) template = {};
    for (const name of method.params || []) {
      if (!(name in template)) template[name] = '';
    }
    return template;
  }

  function showMethods(methods) {
    const holder = $('#methods');
    holder.replaceChildren();
    if (!Array.isArray(methods)) {
      holder.append(element('p', {class: 'hint'}, 'host.methods gave no list'));
      return;
    }
    for (const method of methods) {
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
        exchange.append(element('pre', {class: 'reply'}, JSON.stringify(shortened(reply), null, 2)));
      });
      holder.append(element('details', {}, element('summary', {}, method.name), form, exchange));
    }
  }

  // --- devices and events ----------------------------------------------------------

  const subscriptions = new Set();  // "channel|event"

  function showDevices(devices) {
    const holder = $('#devices');
    holder.replaceChildren();
    if (!Array.isArray(devices)) {
      holder.append(element('p', {class: 'hint'}, 'host.devices gave no list'));
      return;
    }
    const table = element('table', {}, element('tr', {}, element('th', {}, 'Device'),
                                                element('th', {}, 'Channel'), element('th', {}, 'Event'),
                                                element('th', {}, '')));
    for (const device of devices) {
      // "All" names every event of the channel.
      const events = (Array.isArray(device.events) ? device.events : []).map(String);
      if (!events.includes('All')) events.push('All');
      for (const channelEntry of device.channels || []) {
        const channel = typeof channelEntry === 'object' ? channelEntry.channel ?? channelEntry.id
                                                         : channelEntry;
        const channelName = typeof channelEntry === 'object' && channelEntry.name
            ? channelEntry.name + ' (' + channel + ')' : String(channel);
        const choice = element('select', {'aria-label': 'event name'});
        for (const name of events) choice.append(element('option', {value: name}, name));
        const state = element('span', {});
        const refresh = () => {
          const on = subscriptions.has(channel + '|' + choice.value);
          state.textContent = on ? ' subscribed' : '';
          state.className = on ? 'subscribed' : '';
        };
        choice.addEventListener('change', refresh);
        const subscribe = element('button', {type: 'button', class: 'subscribe',
                                             'data-channel': channel}, 'Subscribe');
        const unsubscribe = element('button', {type: 'button', class: 'unsubscribe',
                                               'data-channel': channel}, 'Unsubscribe');
        subscribe.addEventListener('click', async () => {
          const reply = await call('SubscribeEvent', {channel, event: choice.value});
          if (reply.result !== undefined) subscriptions.add(channel + '|' + choice.value);
          refresh();
        });
        unsubscribe.addEventListener('click', async () => {
          await call('UnSubscribeEvent', {channel, event: choice.value});
          subscriptions.delete(channel + '|' + choice.value);
          refresh();
        });
        table.append(element('tr', {'data-device': device.deviceId},
                             element('td', {}, (device.name || '') + ' ',
                                     element('code', {}, String(device.deviceId))),
                             element('td', {}, channelName), element('td', {}, choice),
                             element('td', {}, subscribe, ' ', unsubscribe, state)));
      }
    }
    holder.append(table);
  }

  // Events whose data is still arriving, oldest first. Chunks name no event,
  // only its total length and code, so each goes to the oldest event that
  // waits for that length and code.
  const waitingForChunks = [];
  const waitingForPictures = [];

  function pictureType(base64) {
    if (base64.startsWith('iVBORw0KGgo')) return 'image/png';
    if (base64.startsWith('Qk')) return 'image/bmp';
    if (base64.startsWith('/9j/')) return 'image/jpeg';
    if (base64.startsWith('R0lGOD')) return 'image/gif';
    return '';
  }

  function addPicture(entry, base64) {
    const type = pictureType(base64);
    if (type) {
      entry.pictures.append(element('img', {src: 'data:' + type + ';base64,' + base64,
                                            alt: 'picture of ' + entry.code}));
    } else {
      entry.pictures.append(element('span', {class: 'pending'},
                                    Math.floor(base64.length * 3 / 4) + ' bytes of data'));
    }
  }

  function firstEvent(documentValue) {
    const events = documentValue && documentValue.params && documentValue.params.info &&
        documentValue.params.info.Events;
    return Array.isArray(events) && events.length ? events[0] : null;
  }

  function deviceOf(documentValue, record) {
    const info = documentValue && documentValue.params && documentValue.params.info;
    const device = [info && info.DeviceID, record && record.DeviceID]
        .find((candidate) => candidate !== undefined && candidate !== null && candidate !== '');
    const parts = [];
    if (device !== undefined) parts.push('device ' + device);
    if (record && record.Channel !== undefined) parts.push('channel ' + record.Channel);
    return parts.join(', ');
  }

  function receiveDeviceMessage(outer) {
    const fields = outer && outer.params;
    if (!fields || typeof fields !== 'object') return;
    if (typeof fields.event === 'string') {
      startEvent(fields);
    } else if (typeof fields.buffer === 'string' && fields.bufferLengtn !== undefined) {
      const entry = waitingForChunks.find((waiting) => waiting.total === fields.totalLength &&
                                                       waiting.code === (fields.code || ''));
      if (!entry) return;
      entry.chunks.push(fields.buffer);
      entry.received += Number(fields.bufferLengtn) || 0;
      entry.status.textContent = 'receiving ' + entry.received + ' / ' + entry.total;
      if (entry.received >= entry.total) {
        waitingForChunks.splice(waitingForChunks.indexOf(entry), 1);
        entry.status.textContent = '';
        addPicture(entry, entry.chunks.join(''));
        entry.chunks = [];
      }
    } else if (typeof fields.buffer === 'string') {
      const entry = waitingForPictures.find((waiting) => waiting.code === fields.code);
      if (!entry) return;
      addPicture(entry, fields.buffer);
      entry.expected -= 1;
      if (entry.expected <= 0) {
        waitingForPictures.splice(waitingForPictures.indexOf(entry), 1);
        entry.status.textContent = '';
      }
    }
  }

  function startEvent(fields) {
    const documentValue = parseJson(fields.event);
    const record = firstEvent(documentValue);
    const code = record && typeof record.Code === 'string' ? record.Code : '';
    const compare = code === 'CitizenPictureCompare';
    const entry = {
      code,
      total: Number(fields.totalLength) || 0,
      received: 0,
      chunks: [],
      expected: 0,
      pictures: element('div', {class: compare ? 'pictures compare' : 'pictures'}),
      status: element('span', {class: 'pending'}),
    };
    if (compare) {
      const info = record && record.Data && record.Data.ImageInfo;
      entry.expected = Array.isArray(info) ? info.length : 0;
      if (entry.expected > 0) {
        entry.status.textContent = 'waiting for ' + entry.expected + ' pictures';
        waitingForPictures.push(entry);
      }
    } else if (entry.total > 0) {
      entry.status.textContent = 'waiting for ' + entry.total + ' Base64 bytes';
      waitingForChunks.push(entry);
    }
    const list = $('#events');
    list.prepend(element('li', {'data-code': code},
                         element('div', {class: 'meta'}, clock() + '  ', element('b', {}, code || '(no code)'),
                                 '  ' + deviceOf(documentValue, record) + '  ', entry.status),
                         entry.pictures));
    while (list.children.length > kMaxEvents) list.lastElementChild.remove();
    // Events that never complete are not waited for forever.
    for (const waiting of [waitingForChunks, waitingForPictures]) {
      while (waiting.length > kMaxEvents) waiting.shift();
    }
  }

  // --- messages ------------------------------------------------------------------

  function messageText(entry, pretty) {
    if (entry.value === undefined) return entry.raw;
    return JSON.stringify(entry.value, null, pretty ? 2 : undefined);
  }

  function logMessage(direction, text, parsed) {
    const entry = {
      raw: text.length > 2000 ? text.slice(0, 2000) + '\u2026' : text,
      value: parsed === undefined ? undefined : shortened(parsed),
    };
    const body = element('span', {class: 'body'}, messageText(entry, $('#pretty').checked));
    const item = element('li', {class: direction + ($('#pretty').checked ? ' pretty' : '')},
                         element('span', {class: 'dir'}, direction === 'out' ? '\u2192' : '\u2190'),
                         element('span', {class: 'time'}, clock()), body);
    item.entry = entry;
    item.addEventListener('click', () => {
      const pretty = !item.classList.contains('pretty');
      item.classList.toggle('pretty', pretty);
      body.textContent = messageText(entry, pretty);
    });
    applyFilter(item);
    const list = $('#messages');
    list.prepend(item);
    while (list.children.length > kMaxMessages) list.lastElementChild.remove();
    $('#message-count').textContent = list.children.length + ' kept';
  }

  function applyFilter(item) {
    const filter = $('#message-filter').value.trim().toLowerCase();
    item.hidden = filter !== '' && !item.textContent.toLowerCase().includes(filter);
  }

  // --- wiring ----------------------------------------------------------------------

  $('#reconnect').addEventListener('click', () => {
    connection.retryDelay = 1000;
    connect();
  });
  for (const button of document.querySelectorAll('[data-split]')) {
    button.addEventListener('click', () => call('SetSplitNum', {num: Number(button.dataset.split)}));
  }
  $('#split-grid').addEventListener('submit', (e) => {
    e.preventDefault();
    const form = e.target;
    call('SetSplitRowAndCol', {row: Number(form.row.value), col: Number(form.col.value)});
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
    sendInput(input, index);
  };
  $('#display').addEventListener('click', onNode('click'));
  $('#display').addEventListener('dblclick', onNode('doubleClick'));
  $('#display').addEventListener('contextmenu', onNode('restore'));
  $('#display').addEventListener('keydown', (e) => {
    if (e.key === 'Escape') sendInput('leaveFullscreen');
  });
  $('#message-filter').addEventListener('input', () => {
    for (const item of $('#messages').children) applyFilter(item);
  });
  $('#pretty').addEventListener('change', () => {
    const pretty = $('#pretty').checked;
    for (const item of $('#messages').children) {
      item.classList.toggle('pretty', pretty);
      item.querySelector('.body').textContent = messageText(item.entry, pretty);
    }
  });
  $('#clear-messages').addEventListener('click', () => {
    $('#messages').replaceChildren();
    $('#message-count').textContent = '';
  });
  $('#clear-events').addEventListener('click', () => $('#events').replaceChildren());

  window.consoleState = {
    call,
    get display() { return lastDisplay; },
    get connected() { return !!connection.socket && connection.socket.readyState === WebSocket.OPEN; },
  };
  connect();
})();
