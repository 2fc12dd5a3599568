// The class page: follows the program's updates over one WebSocket and shows them. It sends
// nothing and asks for nothing but its own address; downloads are plain links.
(function () {
  'use strict';

  var base = location.pathname.replace(/\/?$/, '/');
  var liveUrl = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + base + 'live';

  function $(id) { return document.getElementById(id); }
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  // What the page knows, as the program last told it.
  var live = null;
  var run = { serial: -1, state: 'idle', seconds: 0, left: '', power: [], results: null };
  var socket = null;
  var retries = 0;
  var failingSince = 0;
  var watchdog = 0;

  // ---- Connection ----------------------------------------------------------------------

  function setStatus(text, trouble) {
    var status = $('status');
    setText(status, text);
    status.classList.toggle('trouble', !!trouble);
    document.body.classList.toggle('offline', !!trouble);
  }

  function connect() {
    try {
      socket = new WebSocket(liveUrl);
    } catch (e) {
      reconnectLater();
      return;
    }
    socket.onopen = function () {
      retries = 0;
      failingSince = 0;
      setStatus('', false);
      expectMore();
    };
    socket.onmessage = function (event) {
      expectMore();
      var message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      show(message);
    };
    socket.onclose = function () {
      socket = null;
      reconnectLater();
    };
  }

  // The program speaks at least every ten seconds; silence much longer is a lost connection.
  function expectMore() {
    clearTimeout(watchdog);
    watchdog = setTimeout(function () {
      if (socket) socket.close();
    }, 25000);
  }

  function reconnectLater() {
    clearTimeout(watchdog);
    if (!failingSince) failingSince = Date.now();
    var long = Date.now() - failingSince > 60000;
    setStatus(long ? '再接続中…（つながらないときは、先生に新しいアドレスを聞いてください）' : '再接続中…', true);
    // Doubling waits, spread out so that a class's devices do not all come back at once.
    var wait = Math.min(10000, 500 * Math.pow(2, retries)) * (0.75 + Math.random() * 0.5);
    retries = Math.min(retries + 1, 5);
    setTimeout(connect, wait);
  }

  // ---- Showing -------------------------------------------------------------------------

  function show(message) {
    if (message.live) showLive(message.live);
    if (message.run) showRun(message.run);
    if (message.runs) showRuns(message.runs);
  }

  // A long text (「7.53125E-06」) takes a smaller face, so that it stays on one line.
  function showValue(element, text) {
    setText(element, text);
    element.classList.toggle('long', text.length > 7 && text.length <= 9);
    element.classList.toggle('longer', text.length > 9 && text.length <= 12);
    element.classList.toggle('longest', text.length > 12);
  }

  function showLive(update) {
    live = update;
    for (var i = 0; i < 2; ++i) {
      var meter = update.meters[i] || {};
      var n = i + 1;
      setText($('name' + n), meter.name || '');
      setText($('unit' + n), meter.unit || '');
      var value = $('value' + n);
      showValue(value, meter.value || '');
      value.classList.toggle('silent', !!meter.silent);
    }
    showValue($('power'), update.power || '');
    showValue($('energy'), update.energy || '');
  }

  // A listener hears the values now and then, not at every update.
  function speakValues() {
    if (!live) return;
    var parts = [];
    for (var i = 0; i < 2; ++i) {
      var meter = live.meters[i] || {};
      if (meter.name && meter.value) parts.push(meter.name.replace(/\u3000/g, '') + ' ' + meter.value + ' ' + (meter.unit || ''));
    }
    if (live.power) parts.push('現在の発電量 ' + live.power + ' W');
    setText($('spoken'), parts.join('、'));
  }
  setInterval(speakValues, 10000);

  function showRun(update) {
    if (update.serial !== run.serial) {
      run = { serial: update.serial, state: 'idle', seconds: 0, left: '', power: [], results: null };
    }
    run.state = update.state;
    if (typeof update.seconds === 'number') run.seconds = update.seconds;
    run.left = update.left || '';
    if (update.power) {
      var from = update.from || 0;
      for (var i = 0; i < update.power.length; ++i) run.power[from + i] = update.power[i];
    }
    run.results = update.results || null;

    if (run.state === 'running') setText($('runState'), 'あと ' + run.left + ' 秒');
    else if (run.state === 'finished') setText($('runState'), '終　了');
    else setText($('runState'), '測定していません。');

    var results = $('results');
    if (run.results) {
      setText($('resultTime'), run.results.time);
      setText($('resultAverage'), run.results.average);
      setText($('resultPeak'), run.results.powerMax);
      setText($('resultEnergy'), run.results.energy);
      results.hidden = false;
    } else {
      results.hidden = true;
    }
    drawSoon();
  }

  function showRuns(update) {
    var body = $('runs').tBodies[0];
    while (body.firstChild) body.removeChild(body.firstChild);
    var list = update.list || [];
    for (var i = 0; i < list.length; ++i) {
      var kept = list[i];
      var row = document.createElement('tr');
      var cells = [kept.when, kept.condition, kept.time, kept.mean, kept.peak, kept.energy];
      for (var c = 0; c < cells.length; ++c) {
        var cell = document.createElement('td');
        cell.textContent = cells[c] || '';
        if (c >= 2) cell.className = 'number';
        row.appendChild(cell);
      }
      var files = document.createElement('td');
      var name = (kept.condition ? '「' + kept.condition + '」' : '') + (kept.when || '') + 'の測定';
      files.appendChild(link('runs/' + kept.id + '.csv', 'CSV', name + 'のCSVファイル'));
      files.appendChild(link('runs/' + kept.id + '.png', 'PNG', name + 'のグラフの画像'));
      row.appendChild(files);
      body.appendChild(row);
    }
    var note = $('runsNote');
    if (!list.length) setText(note, 'まだ記録した測定はありません。');
    else if (update.total > list.length) setText(note, '新しい ' + list.length + ' 件（全部で ' + update.total + ' 件）');
    else setText(note, list.length + ' 件');
  }

  function link(href, text, label) {
    var a = document.createElement('a');
    a.href = href;
    a.textContent = text;
    a.setAttribute('download', '');
    a.setAttribute('aria-label', label);
    return a;
  }

  // ---- The P–t graph -------------------------------------------------------------------

  var drawPending = false;
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(function () {
      drawPending = false;
      drawGraph();
    });
  }
  window.addEventListener('resize', drawSoon);

  // 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
  function niceStep(rough) {
    if (!(rough > 0)) return 1;
    var power = Math.pow(10, Math.floor(Math.log10(rough)));
    var steps = [1, 2, 2.5, 5, 10];
    for (var i = 0; i < steps.length; ++i) if (steps[i] * power >= rough) return steps[i] * power;
    return 10 * power;
  }

  // As many decimals as the step has.
  function label(value, step) {
    var decimals = 0;
    while (decimals < 10) {
      var scaled = step * Math.pow(10, decimals);
      if (Math.abs(scaled - Math.round(scaled)) < 1e-6) break;
      ++decimals;
    }
    return value.toFixed(decimals);
  }

  function drawGraph() {
    var canvas = $('graph');
    var box = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var width = Math.max(1, Math.round(box.width * ratio));
    var height = Math.max(1, Math.round(box.height * ratio));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    var g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    var w = box.width, h = box.height;
    g.fillStyle = '#fff';
    g.fillRect(0, 0, w, h);

    var points = run.power;
    var count = points.length;
    var xMax = Math.max(run.seconds > 0 ? run.seconds : 0, count, 1);
    var top = 0, bottom = 0;
    for (var i = 0; i < count; ++i) {
      if (points[i] > top) top = points[i];
      if (points[i] < bottom) bottom = points[i];
    }
    var yStep = niceStep((top - bottom || 1) / 5);
    var yMax = Math.max(yStep, Math.ceil(top / yStep) * yStep);
    var yMin = Math.min(0, Math.floor(bottom / yStep) * yStep);
    var xStep = niceStep(xMax / 6);

    var font = Math.max(11, Math.min(16, w / 40));
    g.font = font + 'px sans-serif';
    var left = g.measureText(label(yMax, yStep)).width + font * 1.2;
    left = Math.max(left, font * 3);
    var area = { left: left, top: font * 1.8, right: w - font, bottom: h - font * 2.6 };
    function px(x) { return area.left + (x / xMax) * (area.right - area.left); }
    function py(y) { return area.bottom - ((y - yMin) / (yMax - yMin)) * (area.bottom - area.top); }

    g.strokeStyle = '#ddd';
    g.fillStyle = '#000';
    g.lineWidth = 1;
    g.textAlign = 'right';
    g.textBaseline = 'middle';
    for (var y = yMin; y <= yMax + yStep / 1000; y += yStep) {
      g.beginPath(); g.moveTo(area.left, py(y)); g.lineTo(area.right, py(y)); g.stroke();
      g.fillText(label(y, yStep), area.left - font * 0.3, py(y));
    }
    g.textAlign = 'center';
    g.textBaseline = 'top';
    for (var x = 0; x <= xMax + xStep / 1000; x += xStep) {
      g.beginPath(); g.moveTo(px(x), area.top); g.lineTo(px(x), area.bottom); g.stroke();
      g.fillText(label(x, xStep), px(x), area.bottom + font * 0.3);
    }
    g.strokeStyle = '#000';
    g.strokeRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    g.textAlign = 'left';
    g.fillText('電力[W]', area.left, font * 0.3);
    g.textAlign = 'right';
    g.textBaseline = 'bottom';
    g.fillText('時間　[s]', area.right, h - font * 0.1);

    if (count) {
      g.strokeStyle = '#d00000';
      g.fillStyle = '#d00000';
      g.lineWidth = Math.max(2, font / 6);
      g.beginPath();
      for (var k = 0; k < count; ++k) {
        var value = points[k] === undefined ? 0 : points[k];
        if (k === 0) g.moveTo(px(k + 1), py(value)); else g.lineTo(px(k + 1), py(value));
      }
      g.stroke();
      if (count < 200) {
        for (var m = 0; m < count; ++m) {
          g.beginPath();
          g.arc(px(m + 1), py(points[m] || 0), g.lineWidth * 1.2, 0, 2 * Math.PI);
          g.fill();
        }
      }
    }
    canvas.setAttribute('aria-label', count
      ? '電力のグラフ: ' + count + ' 秒分、最後の値 ' + points[count - 1] + ' W、最大 ' + top + ' W。'
      : '電力のグラフ: まだ値がありません。');
  }

  drawGraph();
  connect();
})();
