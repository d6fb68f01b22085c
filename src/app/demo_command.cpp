// merlanto demo FOLDER: a small shop to try the program on, made in a new or empty folder: some
// thirty movies and a dozen games with Spanish titles, ten members, and three weeks of rentals and
// returns dated back from today, some of them still out, so that the counter, overdue, report
// and serve all have something to show. A folder that holds a shop's files already is refused,
// and nothing in it is changed.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/translation.h"
#include "store/code_runs.h"
#include "store/cp437_text.h"
#include "store/error_numbers.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/record_batch.h"
#include "store/records.h"

namespace merlanto {

namespace {

// One movie as written here, in UTF-8. It carries no code: its place in the table gives that, so
// inserting or moving a row renumbers others and changes which movies the history rents.
struct DemoMovie {
    const char* title;
    int year;
    const char* genre;
    int minutes;
    const char* director;
    const char* cast;
    int rating;
    int price;
};

// The 30 has to match the rows: with fewer, the remaining elements would be zeroed and cp437()
// would build a string_view from a null title. The same holds for the sizes of the two tables
// below.
constexpr std::array<DemoMovie, 30> demoMovies = {{
    {"Mujeres al borde de un ataque de nervios", 1988, "Comedia", 88, "Pedro Almodóvar",
     "Carmen Maura, Antonio Banderas", 3, 300},
    {"El espíritu de la colmena", 1973, "Drama", 97, "Víctor Erice",
     "Ana Torrent, Fernando Fernán Gómez", 4, 250},
    {"Bienvenido Mister Marshall", 1953, "Comedia", 78, "Luis García Berlanga",
     "José Isbert, Lolita Sevilla", 1, 200},
    {"Abre los ojos", 1997, "Ciencia ficción", 119, "Alejandro Amenábar",
     "Eduardo Noriega, Penélope Cruz", 3, 350},
    {"El verdugo", 1963, "Comedia", 87, "Luis García Berlanga", "Nino Manfredi, José Isbert", 3,
     200},
    {"Cría cuervos", 1976, "Drama", 110, "Carlos Saura", "Ana Torrent, Geraldine Chaplin", 2, 250},
    {"La lengua de las mariposas", 1999, "Drama", 96, "José Luis Cuerda",
     "Fernando Fernán Gómez, Manuel Lozano", 2, 300},
    {"Tesis", 1996, "Suspense", 125, "Alejandro Amenábar", "Ana Torrent, Fele Martínez", 3, 300},
    {"El día de la bestia", 1995, "Comedia", 103, "Alex de la Iglesia",
     "Alex Angulo, Santiago Segura", 3, 300},
    {"Los santos inocentes", 1984, "Drama", 107, "Mario Camus", "Alfredo Landa, Paco Rabal", 3,
     250},
    {"Todo sobre mi madre", 1999, "Drama", 101, "Pedro Almodóvar", "Cecilia Roth, Marisa Paredes",
     3, 350},
    {"Belle Époque", 1992, "Comedia", 109, "Fernando Trueba", "Jorge Sanz, Penélope Cruz", 3, 300},
    {"Los otros", 2001, "Suspense", 104, "Alejandro Amenábar", "Nicole Kidman, Fionnula Flanagan",
     3, 350},
    {"Amanece, que no es poco", 1989, "Comedia", 109, "José Luis Cuerda",
     "Antonio Resines, Luis Ciges", 2, 250},
    {"Calle Mayor", 1956, "Drama", 99, "Juan Antonio Bardem", "Betsy Blair, José Suárez", 2, 200},
    {"¡Atame!", 1989, "Comedia", 101, "Pedro Almodóvar", "Victoria Abril, Antonio Banderas", 4,
     300},
    {"Plácido", 1961, "Comedia", 85, "Luis García Berlanga", "Cassen, José Luis López Vázquez", 2,
     200},
    {"Viridiana", 1961, "Drama", 90, "Luis Buñuel", "Silvia Pinal, Fernando Rey", 4, 250},
    {"El sur", 1983, "Drama", 95, "Víctor Erice", "Omero Antonutti, Sonsoles Aranguren", 2, 250},
    {"Ay, Carmela", 1990, "Drama", 103, "Carlos Saura", "Carmen Maura, Andrés Pajares", 3, 250},
    {"Acción mutante", 1993, "Ciencia ficción", 95, "Alex de la Iglesia",
     "Antonio Resines, Frédérique Feder", 4, 300},
    {"Jamón, jamón", 1992, "Comedia", 95, "Bigas Luna", "Penélope Cruz, Javier Bardem", 4, 300},
    {"Los lunes al sol", 2002, "Drama", 113, "Fernando León de Aranoa", "Javier Bardem, Luis Tosar",
     2, 350},
    {"Secretos del corazón", 1997, "Drama", 108, "Montxo Armendáriz", "Andoni Erburu, Charo López",
     1, 300},
    {"El bola", 2000, "Drama", 88, "Achero Mañas", "Juan José Ballesta, Pablo Galán", 2, 300},
    {"Alien", 1979, "Ciencia ficción", 117, "Ridley Scott", "Sigourney Weaver, Tom Skerritt", 3,
     300},
    {"Blade Runner", 1982, "Ciencia ficción", 117, "Ridley Scott", "Harrison Ford, Sean Young", 3,
     300},
    {"Titanic", 1997, "Drama", 194, "James Cameron", "Leonardo DiCaprio, Kate Winslet", 2, 350},
    {"El laberinto del fauno", 2006, "Fantasía", 118, "Guillermo del Toro",
     "Ivana Baquero, Sergi López", 4, 350},
    {"Volver", 2006, "Drama", 121, "Pedro Almodóvar", "Penélope Cruz, Carmen Maura", 3, 350},
}};

struct DemoGame {
    const char* name;
    const char* console;
    int price;
};

constexpr std::array<DemoGame, 12> demoGames = {{
    {"Sonic the Hedgehog", "Mega Drive", 150},
    {"Tetris", "Game Boy", 100},
    {"Super Mario World", "Super Nintendo", 200},
    {"Street Fighter II", "Super Nintendo", 200},
    {"La abadía del crimen", "Amstrad CPC", 100},
    {"Commandos: Tras las líneas enemigas", "PC", 250},
    {"Castlevania", "NES", 150},
    {"The Legend of Zelda", "NES", 200},
    {"Streets of Rage", "Mega Drive", 150},
    {"Prince of Persia", "PC", 150},
    {"Mortadelo y Filemón", "Spectrum", 100},
    {"Alex Kidd in Miracle World", "Master System", 150},
}};

struct DemoMember {
    const char* name;
    int dni;
    const char* address;
    int phone;
};

constexpr std::array<DemoMember, 10> demoMembers = {{
    {"Ana López Martín", 12345678, "C/ Mayor, 1", 915550015},
    {"Luis Gil Romero", 23456789, "Av. del Puerto, 7", 600111222},
    {"Marta Ruiz Peña", 34567890, "Plaza Nueva, 3", 611222333},
    {"Javier Ortega Sanz", 45678901, "C/ del Carmen, 12", 622333444},
    {"Lucía Fernández Gil", 56789012, "C/ Real, 45", 633444555},
    {"Carlos Núñez Vidal", 67890123, "Ronda de Toledo, 9", 644555666},
    {"Elena Castro Ibáñez", 78901234, "Paseo del Prado, 20", 655666777},
    {"Pablo Moreno Díaz", 89012345, "C/ Alcalá, 101", 666777888},
    {"Sara Domínguez León", 90123456, "Av. de América, 2", 677888999},
    {"Diego Herrera Soto", 11223344, "C/ Atocha, 33", 688999000},
}};

// The first row of each table gets this code and the following rows count up from it: members 15
// to 24, movies 101 to 130, games 1 to 12.
constexpr int firstMemberCode = 15;
constexpr int firstMovieCode = 101;
constexpr int firstGameCode = 1;
// The history goes back this many days.
constexpr int historyDays = 21;

// The texts above are all of code page 437, as every text the counter stores: a test exports the
// demo shop and finds each of them whole.
std::string cp437(std::string_view utf8) {
    return cp437FromUtf8(utf8).bytes;
}

MovieRecord movieOf(const DemoMovie& demo, int code) {
    MovieRecord movie{};
    movie.rating = demo.rating;
    movie.code = code;
    movie.year = demo.year;
    movie.price = demo.price;
    movie.title.assign(cp437(demo.title));
    movie.genre.assign(cp437(demo.genre));
    movie.duration.assign(std::to_string(demo.minutes) + " min");
    movie.director.assign(cp437(demo.director));
    movie.cast.assign(cp437(demo.cast));
    // Codes divisible by three get two copies: 102 reads "2 copias", 101 and 103 "1 copia". This
    // is shop data, so it does not go through tr().
    movie.quantity.assign(code % 3 == 0 ? "2 copias" : "1 copia");
    movie.status.assign(MOVIE_AVAILABLE);
    return movie;
}

GameRecord gameOf(const DemoGame& demo, int code) {
    GameRecord game{};
    game.code = static_cast<std::int16_t>(code);
    game.name.assign(cp437(demo.name));
    game.console.assign(cp437(demo.console));
    game.price = static_cast<std::int16_t>(demo.price);
    game.quantity = 1;
    game.status.assign(GAME_AVAILABLE);
    return game;
}

MemberRecord memberOf(const DemoMember& demo, int code) {
    MemberRecord member{};
    member.code = code;
    member.name.assign(cp437(demo.name));
    member.dni = demo.dni;
    member.address.assign(cp437(demo.address));
    member.phone = demo.phone;
    return member;
}

// A moment `days` back from now at the counter, at hour:minute of that day.
std::time_t daysBack(std::time_t now, int days, int hour, int minute) {
    const std::time_t then = now - static_cast<std::time_t>(days) * 24 * 3600;
    std::tm local{};
    localtime_r(&then, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // Lets mktime decide whether summer time holds at the new hour. On a day the clocks change,
    // the flag localtime_r left belongs to another hour and could move the result by one.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The shop's changes as they happened, in order: records at first, then the counter's days.
class DemoShop {
  public:
    explicit DemoShop(std::time_t now) : now_(now), history_(HistoryLog::WhenMissing::madeNow) {
        for (std::size_t i = 0; i < demoMembers.size(); ++i)
            members_.push_back(memberOf(demoMembers[i], firstMemberCode + static_cast<int>(i)));
        // The last two movies come in at the counter a week ago; the rest by an import.
        for (std::size_t i = 0; i < demoMovies.size(); ++i)
            movies_.push_back(movieOf(demoMovies[i], firstMovieCode + static_cast<int>(i)));
        for (std::size_t i = 0; i < demoGames.size(); ++i)
            games_.push_back(gameOf(demoGames[i], firstGameCode + static_cast<int>(i)));
    }

    // The history day by day, then the files as the days left them: the shop is new and nobody
    // else uses it.
    void make() {
        const std::size_t imported = movies_.size() - 2;
        const std::time_t opened = daysBack(now_, historyDays, 9, 30);
        history_.dateLinesAt(historyTimeOf(opened));
        logImported(MEMBERS_FILE, members_, members_.size(), "socios.csv");
        logImported(MOVIES_FILE, movies_, imported, "peliculas.csv");
        logImported(GAMES_FILE, games_, games_.size(), "juegos.csv");
        // Has to come before the files are written: it changes the status of movies_ and games_ in
        // memory, and the files must agree with the last history lines.
        counterDays(imported);
        writeFile<MemberRecord>(MEMBERS_FILE, members_);
        writeFile<MovieRecord>(MOVIES_FILE, movies_);
        writeFile<GameRecord>(GAMES_FILE, games_);
    }

    std::size_t movies() const { return movies_.size(); }
    std::size_t games() const { return games_.size(); }
    std::size_t members() const { return members_.size(); }

  private:
    // Hands the records to appendBatch one at a time: the callback fills in the next one and
    // returns true, or returns false once all are given. Appending in vector order to a new file
    // keeps each record at its index, the number the history lines are logged with.
    template <class Record>
    void writeFile(std::string_view fileName, const std::vector<Record>& records) {
        openOrCreate(fileName, Record::size);
        std::size_t next = 0;
        appendBatch<Record>(fileName, [&](Record& record) {
            if (next == records.size()) return false;
            record = records[next++];
            return true;
        });
    }

    // Gathers the codes of the first `count` records only: for the movies 101 to 128, so that 129
    // and 130 are not logged as imported.
    template <class Record>
    void logImported(std::string_view fileName, const std::vector<Record>& records,
                     std::size_t count, std::string_view source) {
        CodeRuns codes;
        for (std::size_t i = 0; i < count; ++i)
            codes.add(records[i].code);
        logImport(history_, fileName, 0, static_cast<std::int64_t>(count), source, codes.runs());
    }

    void at(int days, int hour, int minute) {
        history_.dateLinesAt(historyTimeOf(daysBack(now_, days, hour, minute)));
    }

    // Takes indexes into movies_ and members_, not codes. The copy is made before the change
    // because logRewrite() is given the record both as it was and as it is.
    void rentMovie(std::size_t movie, std::size_t member) {
        const MovieRecord before = movies_[movie];
        MovieRecord& after = movies_[movie];
        after.status.assign(MOVIE_RENTED);
        after.renterCode = members_[member].code;
        logRewrite(history_, MOVIES_FILE, static_cast<std::int64_t>(movie), before, after);
    }

    // Only the status goes back; renterCode keeps the last member. Whether a movie is out is
    // therefore read from the status, as counterDays() does.
    void returnMovie(std::size_t movie) {
        const MovieRecord before = movies_[movie];
        movies_[movie].status.assign(MOVIE_AVAILABLE);
        logRewrite(history_, MOVIES_FILE, static_cast<std::int64_t>(movie), before, movies_[movie]);
    }

    // Works both ways: true rents the game, false brings it back. No renter is set for a game.
    void rentGame(std::size_t game, bool out) {
        const GameRecord before = games_[game];
        games_[game].status.assign(out ? GAME_RENTED : GAME_AVAILABLE);
        logRewrite(history_, GAMES_FILE, static_cast<std::int64_t>(game), before, games_[game]);
    }

    // Three weeks at the counter: each day some rentals in the afternoon, and the returns of
    // those rented a few days before in the morning; the last days' rentals, and a few older
    // ones, are still out.
    void counterDays(std::size_t imported) {
        // A fixed start gives the same rentals and returns on every run; only the dates move with
        // now_. Each draw advances this state, so adding, dropping or reordering a call of next()
        // changes all that follows.
        unsigned state = 20270101;
        // A linear congruential generator: the unsigned product is meant to wrap around, and the
        // upper bits are used because the low ones repeat in short cycles. Gives 0 to below - 1;
        // `below` must not be 0, as it divides.
        const auto next = [&](unsigned below) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % below;
        };
        struct Out {
            std::size_t movie;
            int backOn;  // days back from today; 0 stays out
        };
        // The movies rented and not yet returned. A movie is in it at most once, since a rented
        // one is not picked again.
        std::vector<Out> out;
        // Days count down towards today, from 20 to 1. Stopping at yesterday keeps the lines in
        // the past, as the latest rental time is 21:59.
        for (int day = historyDays - 1; day >= 1; --day) {
            // Morning: the returns due this day.
            int minute = 5;
            for (auto it = out.begin(); it != out.end();) {
                // A backOn of 0 equals no day of this loop, so those entries stay to the end.
                // After an erase the iterator already stands on the next entry and must not be
                // advanced.
                if (it->backOn == day) {
                    // Returns are seven minutes apart: 10:05, 10:12 and so on. A ninth would be
                    // minute 61, which mktime carries over to 11:01.
                    at(day, 10, minute);
                    minute += 7;
                    returnMovie(it->movie);
                    it = out.erase(it);
                } else {
                    ++it;
                }
            }
            if (day == 7) {
                // Two new movies entered at the counter.
                for (std::size_t added = imported; added < movies_.size(); ++added) {
                    // At 12:00 and 12:10, before the afternoon in which these two can first be
                    // rented.
                    at(day, 12, static_cast<int>(added - imported) * 10);
                    logNewRecord(history_, MOVIES_FILE, static_cast<std::int64_t>(added),
                                 movies_[added]);
                }
            }
            // Afternoon: two to five rentals.
            const int rentals = 2 + static_cast<int>(next(4));
            for (int r = 0; r < rentals; ++r) {
                // Up to day 8 only the 28 imported movies can be drawn, as the other two are not
                // in the shop yet; from day 7 on all 30 can.
                const std::size_t limit = day > 7 ? imported : movies_.size();
                std::size_t movie = next(static_cast<unsigned>(limit));
                // When the movie drawn is out, tries the next one, going from the last back to
                // index 0, for at most one full round. If that finds none, the rental is dropped.
                for (std::size_t tries = 0;
                     tries < limit && movies_[movie].status.view() == MOVIE_RENTED; ++tries) {
                    movie = (movie + 1) % limit;
                }
                if (movies_[movie].status.view() == MOVIE_RENTED) continue;
                // Each rental has its own hour, 17 for the first up to 21 for a fifth, so their
                // times rise whatever minutes are drawn.
                at(day, 17 + r, static_cast<int>(next(60)));
                rentMovie(movie, next(static_cast<unsigned>(members_.size())));
                // Most come back in one to three days; one in six stays out.
                const int back = next(6) == 0 ? 0 : day - 1 - static_cast<int>(next(3));
                out.push_back({movie, back > 0 ? back : 0});
            }
            // On days 18, 15, 12, 9, 6 and 3 one game is drawn: if it is in, it goes out; if it is
            // out, it comes back.
            if (day % 3 == 0) {
                const std::size_t game = next(static_cast<unsigned>(games_.size()));
                at(day, 18, 30);
                rentGame(game, games_[game].status.view() != GAME_RENTED);
            }
        }
    }

    // Read once, so that all dates count from the same moment even if midnight passes while the
    // shop is made.
    std::time_t now_;
    HistoryLog history_;
    std::vector<MemberRecord> members_;
    std::vector<MovieRecord> movies_;
    std::vector<GameRecord> games_;
};

// Why the folder cannot take a demonstration shop, or empty: it must be a folder without a
// shop's files; a missing one is made (its parent must be there).
std::string folderProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return failureText(RuntimeError{errorNumberFor(errno), "open " + folder});
        }
        if (::mkdir(folder.c_str(), 0777) != 0) {
            // Here ENOENT means that the parent is missing, so the message names folderOf(folder)
            // and not the folder asked for.
            if (errno == ENOENT) return filled(tr("{1}: folder not found"), {folderOf(folder)});
            return failureText(RuntimeError{errorNumberFor(errno), "create " + folder});
        }
        return {};
    }
    if (!S_ISDIR(status.st_mode)) return filled(tr("{1}: not a folder"), {folder});
    for (const std::string_view name : {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE, HISTORY_FILE}) {
        struct stat file {};
        const std::string path = folder + "/" + std::string(name);
        // With lstat a link under one of these names counts as there even when its target is
        // missing. Files under other names do not stop the shop.
        if (::lstat(path.c_str(), &file) == 0) {
            return filled(tr("{1} holds a shop already ({2} is there); give a new or empty "
                             "folder, and nothing of that shop is changed"),
                          {folder, name});
        }
    }
    return {};
}

int runDemo(const std::string& folder, CommandOutput& out) {
    if (const std::string problem = folderProblem(folder); !problem.empty()) {
        out.problem("merlanto: " + problem);
        return 1;
    }
    // Has to come before DemoShop is built and make() runs: from here on the shop's files are
    // named without their folder.
    if (::chdir(folder.c_str()) != 0) {
        throw RuntimeError{errorNumberFor(errno), "enter " + folder};
    }
    DemoShop shop(std::time(nullptr));
    shop.make();
    out.line(filled(tr("A demo shop is in {1}: {2} movies, {3} games, {4} members and three weeks "
                       "of history, some movies still out."),
                    {folder, std::to_string(shop.movies()), std::to_string(shop.games()),
                     std::to_string(shop.members())}));
    // Shows the folder as it was typed. The chdir moved only this process, so a relative path
    // still holds in the user's shell.
    out.line(filled(tr("Try: cd {1} && merlanto (the counter), merlanto overdue, merlanto report "
                       "--html informe.html, merlanto serve"),
                    {folder}));
    return 0;
}

// Declares the argument and returns the run, which reads it later. The lambda copies `folder`, and
// the copy shares its string through a shared_ptr, so it sees what the parser fills in after this
// function has returned; a capture by reference would dangle by then.
SubcommandRun defineDemo(CommandOptions& options) {
    const ArgumentValue folder =
        options.argument("folder", "FOLDER", toTranslate("a new or empty folder for the shop"),
                         Offer{PathOffer::folders, {}});
    return [=](CommandOutput& out) {
        const std::optional<std::string> where = folder.get();
        if (!where) throw UsageError{tr("demo needs the folder to make the shop in")};
        return runDemo(*where, out);
    };
}

}  // namespace

// A constexpr variable has internal linkage by default; declared extern first, it gets external
// linkage, so that other source files can refer to it.
extern const Subcommand demoSubcommand;
constexpr Subcommand demoSubcommand{
    "demo", toTranslate("make a small demo shop to try the program on, in a new or empty folder"),
    toTranslate("  merlanto demo ~/tienda-demo       a shop with movies, members and history"),
    toTranslate("  merlanto demo ~/tienda-demo          thirty movies, twelve games, ten members\n"
                "  cd ~/tienda-demo && merlanto         the counter on it"),
    defineDemo};

}  // namespace merlanto
