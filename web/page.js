// The page around the viewer: it loads a document into the program's in-memory files, runs the
// program, and is the program's screen (the canvas and the text layer over it), its keyboard,
// its download of a save and its print dialog.
"use strict";

(function () {
  const WIDTH = 736;
  const HEIGHT = 416;
  const BORDER_X = 8;
  const BORDER_Y = 8;
  const embedded = window.VIDEZIZA_EMBEDDED || null;
  const params = new URLSearchParams(window.location.search);
  const screen = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const textLayer = document.getElementById("text");
  const live = document.getElementById("live");
  const notes = document.getElementById("notes");
  const again = document.getElementById("again");
  const printout = document.getElementById("printout");

  // What the tests and the benchmark read.
  const state = (window.videziza = {
    frames: 0,
    firstFrameMs: 0,
    loadedMs: 0,
    running: false,
    ended: false,
    exitCode: null,
    rows: [],
    saves: [],
    prints: [],
    notes: "",
    lastDrawMs: 0,
    keysTaken: 0,
    idleAt: -1,
    phase: 3,
  });

  let module = null;
  let wake = null;
  let documentFile = null;

  // Code page 437 as Unicode, for the print-out.
  const CP437 =
    "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

  function base64Bytes(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The canvas at a whole number of picture pixels across and down, the pair whose shape is
  // nearest the PC monitor's 4:3 among those that fit the page.
  function fit() {
    const roomX = Math.max(WIDTH, window.innerWidth - 16);
    const roomY = Math.max(HEIGHT, window.innerHeight - 140);
    let best = [1, 1];
    let bestScore = Infinity;
    for (let sx = 1; sx <= 6; ++sx)
      for (let sy = 1; sy <= 6; ++sy) {
        if (WIDTH * sx > roomX || HEIGHT * sy > roomY) continue;
        const shape = Math.abs(Math.log((WIDTH * sx) / (HEIGHT * sy) / (4 / 3)));
        const score = shape - 0.01 * sx * sy;
        if (score < bestScore) {
          bestScore = score;
          best = [sx, sy];
        }
      }
    canvas.style.width = WIDTH * best[0] + "px";
    canvas.style.height = HEIGHT * best[1] + "px";
    placeText(best[0], best[1]);
  }

  let scale = [1, 1];
  function placeText(sx, sy) {
    scale = [sx, sy];
    textLayer.style.width = WIDTH * sx + "px";
    textLayer.style.height = HEIGHT * sy + "px";
    layoutRows();
  }

  // Each row of the text layer lies on its cells: its height the row's scan lines, its width the
  // text area's.
  function layoutRows() {
    const rows = textLayer.children;
    if (rows.length === 0) return;
    const rowHeight = (400 / rows.length) * scale[1];
    for (let r = 0; r < rows.length; ++r) {
      const row = rows[r];
      row.style.top = BORDER_Y * scale[1] + r * rowHeight + "px";
      row.style.left = BORDER_X * scale[0] + "px";
      row.style.fontSize = rowHeight * 0.8 + "px";
      row.style.lineHeight = rowHeight + "px";
      row.style.transform = "none";
      const natural = row.getBoundingClientRect().width;
      if (natural > 0) row.style.transform = "scaleX(" + (720 * scale[0]) / natural + ")";
    }
  }

  // The program's side of the page, one for each run: a run that was left for another document
  // draws nothing more, and its waits never end.
  let currentRun = 0;
  function makePage(run) {
    const current = () => run === currentRun;
    return {
    draw(rgba, x, y, w, h, phase) {
      if (!current()) return;
      state.pictureMs = performance.now();
      state.phase = phase;
      context.putImageData(new ImageData(rgba, w, h), x, y);
      state.frames += 1;
      state.lastDrawMs = performance.now();
      if (state.frames === 1) state.firstFrameMs = state.lastDrawMs;
    },
    text(all) {
      if (!current()) return;
      const rows = all.split("\n");
      rows.pop();
      const changed = [];
      const rebuild = rows.length !== textLayer.children.length;
      if (rebuild) textLayer.textContent = "";
      rows.forEach((row, r) => {
        if (rebuild) {
          const div = document.createElement("div");
          div.textContent = row;
          textLayer.appendChild(div);
          if (row.trim() !== "") changed.push(row);
        } else if (state.rows[r] !== row) {
          textLayer.children[r].textContent = row;
          if (row.trim() !== "") changed.push(row);
        }
      });
      state.rows = rows;
      if (rebuild) layoutRows();
      live.textContent = changed.map((row) => row.trim()).join("\n");
    },
    wait(timeoutMs, forKey) {
      // Waiting for a key with none waiting: every key given so far has been taken.
      if (forKey) {
        state.idleAt = state.keysTaken;
        state.idleMs = performance.now();
      }
      return new Promise((resolve) => {
        if (!current()) return;
        let timer = null;
        wake = () => {
          wake = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (timeoutMs === 0) {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => wake && wake();
          channel.port2.postMessage(0);
        } else if (timeoutMs > 0) {
          timer = setTimeout(() => wake && wake(), timeoutMs);
        }
      });
    },
    save(name, bytes) {
      if (!current()) return;
      state.saves.push({ name, bytes: Array.from(bytes) });
      const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      const a = document.createElement("a");
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    },
    print(bytes) {
      if (!current()) return;
      // The printer's lines as text: CR LF ends a line, form feed a page; other control bytes
      // are the printer's own and show nothing.
      let text = "";
      for (const b of bytes) {
        if (b === 10) text += "\n";
        else if (b === 12) text += "\f";
        else if (b >= 32) text += CP437[b];
      }
      state.prints.push(text);
      printout.textContent = text;
      if (!state.noPrintDialog) setTimeout(() => window.print(), 0);
    },
    notes(text) {
      if (!current()) return;
      state.notes = text;
      notes.textContent = text;
    },
    };
  }

  function sendKey(key, code, mods) {
    if (!module || !state.running) return false;
    const at = module._vz_key_event();
    const bytes = new TextEncoder().encode(key + "\0" + code + "\0");
    if (bytes.length > 127) return false;
    module.HEAPU8.set(bytes, at);
    const taken = module._vz_key(mods) !== 0;
    if (taken) state.keysTaken += 1;
    if (taken && wake) wake();
    return taken;
  }
  state.sendKey = sendKey;

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }

  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement) return;
    if (sendKey(e.key, e.code, modifiers(e))) e.preventDefault();
  });
  for (const button of document.querySelectorAll("button[data-key]")) {
    button.addEventListener("click", () => {
      sendKey(button.dataset.key, button.dataset.code || "", Number(button.dataset.mods || 0));
      screen.focus();
    });
  }

  async function fileBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Gives the program a file before it starts: its name, its bytes, whether it is the help file.
  function addFile(m, name, bytes, help) {
    const encoded = new TextEncoder().encode(name + "\0");
    const at = m._malloc(encoded.length + bytes.length);
    m.HEAPU8.set(encoded, at);
    m.HEAPU8.set(bytes, at + encoded.length);
    m._vz_add_file(at, at + encoded.length, bytes.length, help);
    m._free(at);
  }

  // Runs the program on a document: its bytes under its own name, and the help file.
  async function run(file) {
    documentFile = file;
    state.running = false;
    state.ended = false;
    state.frames = 0;
    state.rows = [];
    state.keysTaken = 0;
    state.idleAt = -1;
    again.hidden = true;
    notes.textContent = "";
    textLayer.textContent = "";
    const help = embedded ? base64Bytes(embedded.help) : await fileBytes("MERU.HLP").catch(() => null);
    const run = ++currentRun;
    const page = makePage(run);
    const options = {
      page,
      noInitialRun: true,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onExit: (code) => {
        if (run !== currentRun) return;
        state.running = false;
        state.ended = true;
        state.exitCode = code;
        again.hidden = false;
      },
      preRun: [
        (m) => {
          const seed = params.get("seed");
          if (seed !== null) m.ENV.VIDEZIZA_SEED = seed;
        },
      ],
    };
    if (embedded) options.wasmBinary = base64Bytes(embedded.wasm);
    module = await window.createVideziza(options);
    state.module = module;
    if (help) addFile(module, "MERU.HLP", help, 1);
    if (file && file.bytes) addFile(module, file.name, file.bytes, 0);
    state.loadedMs = performance.now();
    state.running = true;
    const args = file ? [file.name] : [];
    const extra = params.getAll("arg");
    module.callMain(args.concat(extra));
  }

  async function openFile(blob) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    await run({ name: blob.name, bytes });
  }
  state.openFile = openFile;

  document.getElementById("picker").addEventListener("change", (e) => {
    if (e.target.files.length > 0) openFile(e.target.files[0]);
  });
  screen.addEventListener("dragover", (e) => {
    e.preventDefault();
    screen.classList.add("dropping");
  });
  screen.addEventListener("dragleave", () => screen.classList.remove("dropping"));
  screen.addEventListener("drop", (e) => {
    e.preventDefault();
    screen.classList.remove("dropping");
    if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
  });
  again.addEventListener("click", () => run(documentFile));
  // The program's end unwinds its paused stack as an exit status: the normal way out, no error.
  window.addEventListener("unhandledrejection", (e) => {
    if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
  });
  window.addEventListener("resize", fit);
  fit();
  screen.focus();

  async function start() {
    if (embedded && embedded.doc) return run({ name: embedded.doc.name, bytes: base64Bytes(embedded.doc.bytes) });
    const name = params.get("doc") || "MERU.HLP";
    // A document that cannot be fetched is still the name given: the program looks for it as
    // on the PC, shows what it finds instead and says so under the screen.
    const bytes = await fileBytes(name).catch(() => null);
    return run({ name: name.replace(/^.*[\\/]/, ""), bytes });
  }
  start().catch((error) => {
    notes.textContent = "videziza: " + error.message;
  });
})();
