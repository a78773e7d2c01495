// The web map page's own script: one circle marker per record on OpenStreetMap,
// coloured by the record's DMAP symbol, a popup with the record's texts, the map fitted
// to the records and a legend of the symbols. The records and symbols come as JSON in
// the page's data elements; every text reaches the page as text, never as markup.
(function () {
  'use strict';

  function readData(id) {
    return JSON.parse(document.getElementById(id).textContent);
  }

  // Each record: [pin number, latitude, longitude, symbol, name, grid reference].
  var records = readData('fenwright-records');
  // Each symbol: {symbol, label, colour, records}, in the order of DMAP's symbol list.
  var symbols = readData('fenwright-symbols');
  var colours = {};
  symbols.forEach(function (s) { colours[s.symbol] = s.colour; });

  var map = L.map('map');
  L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors'
  }).addTo(map);

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // As the pins of the Virtual Earth page: the pin number and the name, then the
  // grid reference.
  function popupContent(record) {
    var box = element('div', 'fenwright-record');
    box.appendChild(element('div', 'fenwright-title', record[0] + ' ' + record[4]));
    box.appendChild(element('div', 'fenwright-description', record[5]));
    return box;
  }

  var positions = [];
  records.forEach(function (record) {
    var position = [record[1], record[2]];
    L.circleMarker(position, {
      radius: 7,
      weight: 1,
      color: '#202020',
      fillColor: colours[record[3]],
      fillOpacity: 0.9
    }).bindPopup(function () { return popupContent(record); }).addTo(map);
    positions.push(position);
  });
  if (positions.length > 0) {
    map.fitBounds(positions, {padding: [30, 30], maxZoom: 12});
  } else {
    map.setView([54.5, -4.5], 5);  // Great Britain and Ireland
  }

  var legend = L.control({position: 'topright'});
  legend.onAdd = function () {
    var box = element('div', 'fenwright-legend');
    box.appendChild(element('div', 'fenwright-legend-heading', 'Symbols'));
    symbols.forEach(function (s) {
      var row = element('div', 'fenwright-legend-row');
      var swatch = element('span', 'fenwright-swatch');
      swatch.style.backgroundColor = s.colour;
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
