#!/usr/bin/env bash
# Makes a small demo shop in FOLDER through the program's own import: twelve movies, four games
# and three members, some of them rented, and a history of the last two weeks at the counter
# (the rentals' lines dated back, in the form the counter writes them). The README's examples
# and the catalogue's screenshot are made on it.
#   demo-shop.sh MERLANTO FOLDER
set -euo pipefail
merlanto=$(realpath "$1")
folder=$2
mkdir -p "$folder"
cd "$folder"
rm -f nuevas.mto juegos.mto socios.mto merlanto.log

cat >socios.csv <<'CSV'
code,name,dni,address,phone
15,Ana López,12345678,"C/ Mayor, 1",915550015
16,Luis Gil,23456789,"Av. del Puerto, 7",600111222
17,Marta Ruiz,34567890,"Plaza Nueva, 3",611222333
CSV
cat >peliculas.csv <<'CSV'
code,title,year,genre,duration,director,cast,rating,quantity,price,status,renterCode,returnDate
7,Titanic,1997,Drama,194 min,James Cameron,"Leonardo DiCaprio, Kate Winslet",2,2 copias,350,Alquilada,15,0
8,Mujeres al borde de un ataque de nervios,1988,Comedia,88 min,Pedro Almodóvar,"Carmen Maura, Antonio Banderas",3,1 copia,300,Disponible,0,0
9,El espíritu de la colmena,1973,Drama,97 min,Víctor Erice,"Ana Torrent, Fernando Fernán Gómez",4,1 copia,250,Alquilada,16,0
10,Alien,1979,Ciencia ficción,117 min,Ridley Scott,"Sigourney Weaver, Tom Skerritt",3,2 copias,300,Disponible,0,0
11,Bienvenido Mister Marshall,1953,Comedia,78 min,Luis García Berlanga,"José Isbert, Lolita Sevilla",4,1 copia,200,Disponible,0,0
12,Abre los ojos,1997,Ciencia ficción,119 min,Alejandro Amenábar,"Eduardo Noriega, Penélope Cruz",3,1 copia,350,Alquilada,17,0
13,El verdugo,1963,Comedia,87 min,Luis García Berlanga,"Nino Manfredi, José Isbert",3,1 copia,200,Disponible,0,0
14,Cría cuervos,1976,Drama,110 min,Carlos Saura,"Ana Torrent, Geraldine Chaplin",2,1 copia,250,Disponible,0,0
15,Blade Runner,1982,Ciencia ficción,117 min,Ridley Scott,"Harrison Ford, Sean Young",3,2 copias,300,Disponible,0,0
16,La lengua de las mariposas,1999,Drama,96 min,José Luis Cuerda,"Fernando Fernán Gómez, Manuel Lozano",2,1 copia,300,Disponible,0,0
17,Tesis,1996,Suspense,125 min,Alejandro Amenábar,"Ana Torrent, Fele Martínez",3,1 copia,300,Disponible,0,0
18,El día de la bestia,1995,Comedia,103 min,Alex de la Iglesia,"Alex Angulo, Santiago Segura",3,1 copia,300,Disponible,0,0
CSV
cat >juegos.csv <<'CSV'
code,name,console,price,quantity,status
1,Sonic the Hedgehog,Mega Drive,150,2,Alquilado
2,Tetris,Game Boy,100,3,Disponible
3,Super Mario World,Super Nintendo,200,1,Disponible
4,Street Fighter II,Super Nintendo,200,1,Disponible
CSV
"$merlanto" import members socios.csv >/dev/null
"$merlanto" import movies peliculas.csv >/dev/null
"$merlanto" import games juegos.csv >/dev/null
rm -f socios.csv peliculas.csv juegos.csv

# The last two weeks at the counter: rentals and returns, dated back from now, with the records
# as the export gives them (the counter's own field names and values); the imports above are
# dated to the day before.
"$merlanto" export --format json --output . >/dev/null
python3 - <<'PY'
import datetime, json
movies = json.load(open("movies.json"))
games = json.load(open("games.json"))
now = datetime.datetime.now().astimezone().replace(microsecond=0)

def stamp(days, hour):
    return (now - datetime.timedelta(days=days)).replace(hour=hour, minute=15).isoformat()

def line(time, action, file, number, before, after):
    return json.dumps({"time": time, "action": action, "file": file, "record": number,
                       "before": before, "after": after}, ensure_ascii=False,
                      separators=(",", ":"))

def movie(code):
    number = next(i for i, m in enumerate(movies) if m["code"] == code)
    return number, movies[number]

entries = []
def rent(days, hour, code, member, back_days=None):
    number, record = movie(code)
    out = dict(record, status="Alquilada", renterCode=member)
    home = dict(record, status="Disponible", renterCode=member)
    entries.append((stamp(days, hour), line(stamp(days, hour), "rental", "nuevas.mto", number,
                                            home, out)))
    if back_days is not None:
        entries.append((stamp(back_days, hour + 2),
                        line(stamp(back_days, hour + 2), "return", "nuevas.mto", number, out,
                             home)))

rent(13, 10, 8, 16, 11)
rent(12, 17, 10, 15, 10)
rent(10, 11, 11, 17, 9)
rent(9, 18, 7, 15)
rent(8, 12, 15, 16, 6)
rent(6, 19, 10, 17, 5)
rent(5, 10, 9, 16)
rent(3, 17, 13, 15, 2)
rent(2, 11, 12, 17)
rent(1, 18, 15, 15, 0)
sonic = games[0]
entries.append((stamp(4, 16), line(stamp(4, 16), "rental", "juegos.mto", 0,
                                   dict(sonic, status="Disponible"), sonic)))
# The imports that filled the shop, as if made the day before the first rental.
for text in open("merlanto.log", encoding="utf-8"):
    entry = json.loads(text)
    entry["time"] = stamp(14, 9)
    entries.append((entry["time"], json.dumps(entry, ensure_ascii=False, separators=(",", ":"))))
entries.sort()
with open("merlanto.log", "w", encoding="utf-8") as log:
    for _, text in entries:
        log.write(text + "\n")
PY
rm -f movies.json games.json members.json
