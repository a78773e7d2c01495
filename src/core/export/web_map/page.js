// The web map page's own script: the coastline of Britain and Ireland and the 100 km
// squares from the page's own data, each record drawn as its DMAP symbol, centred on its
// square and sized to it, a popup with the record's texts, the map fitted to the records
// and a key of the symbols used; the OpenStreetMap tiles on request. The records and symbols come as JSON in the page's data
// elements; every text reaches the page as text, never as markup.
(function () {
  'use strict';

  var SVG_NS = 'http://www.w3.org/2000/svg';
  var METRES_PER_DEGREE_OF_LATITUDE = 111320;
  // A symbol of the largest size covers this share of its square's side, as DMAP leaves
  // a little room between neighbouring squares.
  var SQUARE_SHARE = 0.9;
  // Below this many pixels a square is drawn at this size, so that a fine reference
  // stays in sight when the map shows a whole country.
  var SMALLEST_SIDE = 12;

  function readData(id) {
    return JSON.parse(document.getElementById(id).textContent);
  }

  // Each record: [pin number, latitude, longitude, symbol, name, grid reference, side of
  // its square in metres], in the order of the DMAP distribution file.
  var records = readData('fenwright-records');
  // Each symbol: {symbol, label, shape, fill, scale, character, records}: its look from
  // the program's description of DMAP's symbols, its text from the symbol key.
  var symbols = readData('fenwright-symbols');
  var looks = {};
  symbols.forEach(function (s) { looks[s.symbol] = s; });

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function svgElement(tag, attributes) {
    var e = document.createElementNS(SVG_NS, tag);
    Object.keys(attributes || {}).forEach(function (name) { e.setAttribute(name, attributes[name]); });
    return e;
  }

  // The pied fill: the left half black, the right half white. Every symbol on the page,
  // on the map and in the key, refers to this one definition.
  var definitions = svgElement('svg', {width: 0, height: 0, 'aria-hidden': 'true', 'class': 'fenwright-definitions'});
  var pied = svgElement('linearGradient', {id: 'fenwright-pied', x1: 0, y1: 0, x2: 1, y2: 0});
  pied.appendChild(svgElement('stop', {offset: '0.5', 'stop-color': '#000000'}));
  pied.appendChild(svgElement('stop', {offset: '0.5', 'stop-color': '#ffffff'}));
  definitions.appendChild(svgElement('defs')).appendChild(pied);
  document.body.appendChild(definitions);

  var FILLS = {black: '#000000', grey: '#808080', white: '#ffffff', pied: 'url(#fenwright-pied)'};

  // How a symbol is painted: shapes in their fill with a black outline, characters in
  // black.
  function paint(look) {
    if (look.shape === 'character') return {fill: '#000000', stroke: 'none'};
    return {fill: FILLS[look.fill], stroke: '#000000'};
  }

  // Draws a symbol into an SVG element (a path for shapes, a text for characters),
  // centred on (x, y) with r half the side of its largest size.
  function drawSymbol(e, look, x, y, r) {
    var s = r * look.scale;
    if (look.shape === 'character') {
      e.setAttribute('x', x);
      e.setAttribute('y', y);
      e.setAttribute('font-size', 2 * s);
      e.setAttribute('text-anchor', 'middle');
      e.setAttribute('dominant-baseline', 'central');
      e.setAttribute('font-family', 'Arial, Helvetica, sans-serif');
      e.setAttribute('font-weight', 'bold');
      return;
    }
    var d;
    if (look.shape === 'square') {
      d = 'M' + (x - s) + ',' + (y - s) + 'h' + 2 * s + 'v' + 2 * s + 'h' + -2 * s + 'z';
    } else if (look.shape === 'diamond') {
      d = 'M' + x + ',' + (y - s) + 'l' + s + ',' + s + 'l' + -s + ',' + s + 'l' + -s + ',' + -s + 'z';
    } else {
      var arc = 'a' + s + ',' + s + ' 0 1,0 ';
      d = 'M' + (x - s) + ',' + y + arc + 2 * s + ',0' + arc + -2 * s + ',0z';
    }
    e.setAttribute('d', d);
  }

  function symbolElement(look) {
    var e = svgElement(look.shape === 'character' ? 'text' : 'path');
    if (look.shape === 'character') e.textContent = look.character;
    return e;
  }

  var map = L.map('map', {zoomSnap: 0.25});
  window.fenwrightMap = map;  // for scripts that drive the page

  var tiles = L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors'
  });

  // The base map, drawn from the page's own data so that the page is a map without a
  // network: the shore of Britain and Ireland (lakes are holes in the land, islands in
  // them land again), under the tiles, which cover it when they are switched on and
  // load; and the 100 km squares of the National Grid with their letters, on request.
  var base = readData('fenwright-base');
  function unpack(ring) {
    var points = [], latitude = 0, longitude = 0;
    for (var i = 0; i + 1 < ring.length; i += 2) {
      latitude += ring[i];
      longitude += ring[i + 1];
      points.push([latitude * base.unit, longitude * base.unit]);
    }
    return points;
  }
  map.createPane('fenwright-land').style.zIndex = 150;  // below the tiles (200)
  map.createPane('fenwright-grid').style.zIndex = 350;  // above the tiles, below the symbols (400)
  L.polygon(base.land.map(function (ring) { return unpack(ring[1]); }), {
    pane: 'fenwright-land',
    renderer: L.svg({pane: 'fenwright-land'}),
    className: 'fenwright-land',
    interactive: false,
    color: '#5f7f95',
    weight: 0.8,
    fillColor: '#f4f0e6',
    fillOpacity: 1,
    attribution: 'Coastline: GSHHG'
  }).addTo(map);

  var gridRenderer = L.svg({pane: 'fenwright-grid'});
  var squares = L.layerGroup();
  base.squares.forEach(function (square) {
    L.polygon(unpack(square[3]), {
      pane: 'fenwright-grid',
      renderer: gridRenderer,
      className: 'fenwright-square',
      interactive: false,
      fill: false,
      color: '#3c5a73',
      weight: 1,
      opacity: 0.7
    }).addTo(squares);
    L.marker([square[1] * base.unit, square[2] * base.unit], {
      pane: 'fenwright-grid',
      interactive: false,
      keyboard: false,
      icon: L.divIcon({className: 'fenwright-square-letters', html: element('span', '', square[0]), iconSize: null})
    }).addTo(squares);
  });

  // A record's symbol: a Leaflet vector layer, so that it pans, zooms and opens its
  // popup as the other layers do, drawn by drawSymbol at the size of its square.
  var DmapSymbol = L.CircleMarker.extend({
    initialize: function (latlng, look, side, options) {
      L.CircleMarker.prototype.initialize.call(this, latlng, options);
      this._look = look;
      this._side = side;
    },
    onAdd: function () {
      this._renderer._initPath(this);
      if (this._look.shape === 'character') {
        // The renderer makes paths; a character is a text in the same place.
        var text = symbolElement(this._look);
        text.setAttribute('class', this._path.getAttribute('class') || '');
        this._path = text;
        this._renderer._updateStyle(this);
      }
      this._reset();
      this._renderer._addPath(this);
    },
    _project: function () {
      var ll = this._latlng, half = this._side / 2 / METRES_PER_DEGREE_OF_LATITUDE;
      var span = Math.abs(this._map.latLngToLayerPoint([ll.lat - half, ll.lng]).y -
                          this._map.latLngToLayerPoint([ll.lat + half, ll.lng]).y);
      this._radius = Math.max(span, SMALLEST_SIDE) * SQUARE_SHARE / 2;
      L.CircleMarker.prototype._project.call(this);
    },
    _updatePath: function () {
      drawSymbol(this._path, this._look, this._point.x, this._point.y, this._radius);
    }
  });

  // As the pins of the Virtual Earth page: the pin number and the name, then the
  // grid reference.
  function popupContent(record) {
    var box = element('div', 'fenwright-record');
    box.appendChild(element('div', 'fenwright-title', record[0] + ' ' + record[4]));
    box.appendChild(element('div', 'fenwright-description', record[5]));
    return box;
  }

  // In the order of the distribution file: a later record at a square is drawn over an
  // earlier one, as DMAP draws them.
  var positions = [];
  records.forEach(function (record) {
    var look = looks[record[3]];
    var position = [record[1], record[2]];
    var colours = paint(look);
    new DmapSymbol(position, look, record[6], {
      className: 'fenwright-symbol',
      stroke: colours.stroke !== 'none',
      color: colours.stroke,
      weight: 1,
      fillColor: colours.fill,
      fillOpacity: 1
    }).bindPopup(function () { return popupContent(record); }).addTo(map);
    positions.push(position);
  });
  if (positions.length > 0) {
    map.fitBounds(positions, {padding: [30, 30], maxZoom: 12});
  } else {
    map.fitBounds([[49.8, -10.7], [60.9, 1.8]]);  // Great Britain and Ireland
  }

  L.control.layers(null, {'OpenStreetMap': tiles, '100 km squares': squares}, {position: 'topleft', collapsed: false}).addTo(map);
  // A link can open the page with layers switched on: "#squares", "#openstreetmap" or
  // both, "#squares,openstreetmap".
  var asked = decodeURIComponent(window.location.hash.slice(1)).toLowerCase().split(',');
  if (asked.indexOf('squares') >= 0) squares.addTo(map);

  // Tiles that cannot be fetched leave the map as it is and say so.
  var tileNote = L.control({position: 'bottomleft'});
  tileNote.onAdd = function () {
    var box = element('div', 'fenwright-note',
                      'The OpenStreetMap tiles cannot be loaded (no network?); the map shows the coastline the page holds.');
    L.DomEvent.disableClickPropagation(box);
    return box;
  };
  tiles.on('tileerror', function () {
    if (!tileNote.getContainer()) tileNote.addTo(map);
  });
  tiles.on('remove', function () { tileNote.remove(); });
  if (asked.indexOf('openstreetmap') >= 0) tiles.addTo(map);

  var legend = L.control({position: 'topright'});
  legend.onAdd = function () {
    var box = element('div', 'fenwright-legend');
    box.appendChild(element('div', 'fenwright-legend-heading', 'Key to Symbols'));
    symbols.forEach(function (s) {
      var row = element('div', 'fenwright-legend-row');
      var swatch = svgElement('svg', {'class': 'fenwright-swatch', width: 18, height: 18, viewBox: '0 0 18 18'});
      if (s.shape !== 'nothing') {
        var mark = symbolElement(s);
        var colours = paint(s);
        mark.setAttribute('fill', colours.fill);
        mark.setAttribute('stroke', colours.stroke);
        drawSymbol(mark, s, 9, 9, 8);
        swatch.appendChild(mark);
      }
      row.appendChild(swatch);
      row.appendChild(element('span', 'fenwright-legend-label', s.label));
      row.appendChild(element('span', 'fenwright-legend-count', String(s.records)));
      box.appendChild(row);
    });
    if (symbols.length === 0) box.appendChild(element('div', 'fenwright-legend-row', 'No records placed'));
    L.DomEvent.disableClickPropagation(box);
    return box;
  };
  legend.addTo(map);
})();
